// View-select menu: the hot menu of the pseudo-view VIRTUAL_DISPLAY_VIEW_LAYER (351) that a
// held VIEW key opens, listing every selectable view registered at that moment.
#pragma once

#include "system/data_types.h"
#include "system/types.h"

// Builds the menu's sub-menus and entries (registered views with a valid visibility item).
void GUI_vRegisterSelectViewMenu(void);
// Removes every entry and sub-menu of the menu.
void GUI_vUnRegisterSelectViewMenu(void);
// Records whether a view's layer is registered with the view task (the view task calls it).
void GUI_vSetViewRegisteration(U32 u32Layer, BOOLEAN bRegistered);

// The menu's contents as one object, used through the three entry points above.
class CViewSelectMenu {
 public:
  // The one object, made on first use.
  static CViewSelectMenu* pGetInstance();
  void vRegisterMenuItem();
  void vUnRegisterMenuItem();
  void vSetViewRegisteration(U32 u32Layer, BOOLEAN bRegistered);
  // TRUE: the engine views show two engines.
  static BOOLEAN bMoreThenOneEngine() { return TRUE; }
  // Bounds of a gauge for a data item in a unit; FALSE when the table has no such row.
  static BOOLEAN bGetRange(U32 u32DataId, UNIT_TYPE eUnit, S32* ps32Minimum, S32* ps32Maximum);

 private:
  CViewSelectMenu() = default;
  // Makes the view visible and current, or gives the bad-key click when it is gone.
  template <unsigned Layer, unsigned FourCharId>
  static void vSetView();
  static CViewSelectMenu* pInstance;
};
