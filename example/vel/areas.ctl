; Message and file areas. GRALT creates the bases and directories that are missing.

MsgArea Lobby
  ACS             Guest
  Desc            Talk among ourselves
  Path            C:\Vel\Msg\Lobby
  Style           Local Pub Pvt *.MSG
End MsgArea

MsgArea Help
  ACS             Guest
  Desc            Questions for the sysop
  Path            C:\Vel\Msg\Help
  ; A Vortel base, whose messages are tracked until they are answered.
  Style           Vortel Pub Audit
  Owner           IDA
  Renum Max       200
  Override        Message Msg_Kill Sysop
End MsgArea

MsgDivisionBegin Net Member netmenu The network
  ; Its full name is Net.Birds.
  MsgArea Birds
    ACS           Member/B
    Desc          Sightings, near and far
    Path          C:\Vel\Msg\Birds
    Style         Echo Pub *.MSG
    Tag           BIRDS
    Origin        77:10/4 . Standing still since dawn
  End MsgArea
MsgDivisionEnd

FileArea Maps
  ACS             Member
  Desc            Maps of the marshes
  Download        C:\Files\Maps
  Upload          C:\Files\Maps
  Type            FreeTime
End FileArea
