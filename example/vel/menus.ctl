; Each block becomes a file in the menu path. An option is a command, its
; argument if it takes one, who may choose it, and what callers see.

Menu Main
  Title           The Heron's Perch
  Display_Menu    Message       Guest   "Messages"
  Display_File    Misc\Welcome  Guest   "Welcome again"
  File_Titles                   Member  "Files"
  Goodbye                       Guest   "Goodbye"
End Menu

Menu Message
  Title           Messages
  MenuHeader      Message
  Msg_Area                      Guest   "Area change"
  Read_Next                     Guest   "Next message"
  Msg_Enter                     Member  "Enter a message"
  NoDsp Msg_Kill                Member  "Kill a message"
  Display_Menu    Main          Guest   "Main menu"
End Menu
