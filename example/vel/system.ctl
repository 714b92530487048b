; The machine, the modem, the network and the rules of a call.
; Paths are written as the board sees them under DOS.

System Section
  Name            The Heron's Perch
  Sysop           Ida Marsh
  Path System     C:\Vel
  Path Misc       C:\Vel\Misc
  Path Language   C:\Vel\Lang
  File Password   user
  File Access     access
  Log File        vel.log
  Log Mode        Verbose
  Task            1
End System Section

; Classes come before the statements that name them.
Access Guest
  Level           10
  Time            15
End Access

Access Member
  Level           30
  Desc            Known to the sysop
  Time            60
  FileLimit       2000
End Access

Access Sysop
  Level           100
  Flags           NoLimits ShowHidden
  MailFlags       ShowPvt MsgAttrAny
End Access

Equipment Section
  Output          Com2
  Baud Maximum    38400
  Init            ATZ
  Mask Handshaking CTS
End Equipment Section

Matrix Section
  Address         77:10/4
  Log EchoMail    echotoss.log
  Message Show Private to Sysop
  Message Edit Ask Crash Sysop
End Matrix Section

Session Section
  Logon Level     Guest
  Menu Path       C:\Vel\Menus
  First Menu      Main
  First Message Area Lobby
  MessageData     marea
  FileData        farea
  Track Base      trk
  Attach Base     C:\Vel\attach
  Save Directories CD
  File Date Automatic dd-mm-yy
; `Uses` checks that the compiled display file is there.
  Uses Logo       C:\Vel\Misc\Logo
  Uses Welcome    C:\Vel\Misc\Welcome
End Session Section

Reader Section
  Packet Name     HERON
  Max Messages    400
End Reader Section

Language Section
  Language        English
End Language Section

; The sysop's own console, not the caller's screen.
Colours
  Status Bar      White on Blue
  Popup Border    Yellow on Cyan
End Colours

Protocol Swift
  Type            Batch
  DownloadCmd     swift.exe send
  UploadCmd       swift.exe receive
  LogFile         swift.log
  DownloadKeyword "Sent "
  FilenameWord    2
End Protocol
