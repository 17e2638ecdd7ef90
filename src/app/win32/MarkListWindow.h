// The MDI child that the bookmark list and the region list share: one report list view (item 101,
// full rows) filling the window, whose notifications, context menu, drags, timer and closing go
// to the owner. The owner keeps what is listed; this window only shows it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace tv {

class MarkListOwner {
 public:
  virtual void onListCommand(HWND window, int id) = 0;
  virtual LRESULT onListNotify(HWND window, NMHDR* header) = 0;
  virtual void onListContextMenu(HWND window, POINT screen) = 0;
  // Mouse messages while the window holds the capture (a row drag), and its timer.
  virtual void onListMouse(HWND window, UINT message, POINT client) {}
  virtual void onListTimer(HWND window, UINT_PTR id) {}
  virtual void onListActivated(HWND window) {}
  virtual void onListDestroyed(HWND window) = 0;

 protected:
  ~MarkListOwner() = default;
};

struct ListColumn {
  const wchar_t* title;
  int width;
};

// Creates the window titled `title` in the MDI client; null when it cannot be made.
HWND createMarkListWindow(HWND mdiClient, const wchar_t* title, MarkListOwner& owner, bool multipleSelection,
                          const std::vector<ListColumn>& columns);
HWND markList(HWND window);  // the list view (item 101)

// Replaces the rows (each a vector of column texts), keeping the given rows selected.
void setListRows(HWND list, const std::vector<std::vector<std::string>>& rows, const std::vector<size_t>& selected = {});
std::vector<size_t> selectedListRows(HWND list);
// The row at a point of the list's client area, or −1.
int listRowAt(HWND list, POINT client);
std::string listCellText(HWND list, int row, int column);

}  // namespace tv
