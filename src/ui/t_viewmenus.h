// The view task's menus and dialogs: the split panes' hot menus, the Views rows, the
// simulation banner's switch, the banner's notification box, the view-select menu and the
// readout column's width, handed to the view task (screen/) through its hook table.
#pragma once

// Registers the view task's menu hooks; called once at start-up before the tasks start (and
// by tests that run the view task with its menus).
void T_VIEWMENUS_vRegister(void);
