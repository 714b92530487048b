; The Heron's Perch: the main control file. `gralt vel` compiles it and all
; that it includes. A comment needs a line of its own, except in area blocks.

Include system.ctl
Include areas.ctl
Include menus.ctl
