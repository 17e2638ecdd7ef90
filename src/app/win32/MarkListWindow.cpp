#include "app/win32/MarkListWindow.h"

#include "core/CommandIds.h"
#include "core/win32/WideText.h"

namespace tv {

namespace {

const wchar_t kClass[] = L"LTVMarkList";

struct Created {
  MarkListOwner* owner;
  bool multiple;
  const std::vector<ListColumn>* columns;
};

MarkListOwner* ownerOf(HWND w) { return reinterpret_cast<MarkListOwner*>(GetWindowLongPtrW(w, GWLP_USERDATA)); }

LRESULT CALLBACK listProc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
  MarkListOwner* owner = ownerOf(w);
  switch (message) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      auto* mdi = static_cast<MDICREATESTRUCTW*>(cs->lpCreateParams);
      auto* made = reinterpret_cast<Created*>(mdi->lParam);
      SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made->owner));
      DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS;
      if (!made->multiple) style |= LVS_SINGLESEL;
      HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, 0, 0, 100, 100, w,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_MARK_LIST)), GetModuleHandleW(nullptr), nullptr);
      ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
      SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
      int i = 0;
      for (const ListColumn& c : *made->columns) {
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<wchar_t*>(c.title);
        col.cx = c.width;
        ListView_InsertColumn(list, i++, &col);
      }
      return 0;
    }
    case WM_SIZE:
      MoveWindow(markList(w), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      break;
    case WM_SETFOCUS:
      SetFocus(markList(w));
      return 0;
    case WM_NOTIFY:
      if (owner) return owner->onListNotify(w, reinterpret_cast<NMHDR*>(lp));
      return 0;
    case WM_COMMAND:
      if (owner && lp == 0) owner->onListCommand(w, LOWORD(wp));
      return 0;
    case WM_CONTEXTMENU:
      if (owner) {
        POINT p = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        if (p.x == -1 && p.y == -1) {  // from the keyboard: under the window's corner
          RECT r;
          GetWindowRect(markList(w), &r);
          p = {r.left + 8, r.top + 8};
        }
        owner->onListContextMenu(w, p);
      }
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (owner) owner->onListMouse(w, message, POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
      return 0;
    case WM_TIMER:
      if (owner) owner->onListTimer(w, wp);
      return 0;
    case WM_MDIACTIVATE:
      if (owner && reinterpret_cast<HWND>(lp) == w) owner->onListActivated(w);
      break;
    case WM_DESTROY:
      if (owner) owner->onListDestroyed(w);
      SetWindowLongPtrW(w, GWLP_USERDATA, 0);
      break;
  }
  return DefMDIChildProcW(w, message, wp, lp);
}

bool registerClass() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kClass, &existing)) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = listProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClass;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace

HWND createMarkListWindow(HWND mdiClient, const wchar_t* title, MarkListOwner& owner, bool multipleSelection,
                          const std::vector<ListColumn>& columns) {
  if (!registerClass()) return nullptr;
  int width = 24;
  for (const ListColumn& c : columns) width += c.width;
  Created made{&owner, multipleSelection, &columns};
  MDICREATESTRUCTW mdi = {kClass, title, GetModuleHandleW(nullptr), CW_USEDEFAULT, CW_USEDEFAULT, width, 260, 0,
                          reinterpret_cast<LPARAM>(&made)};
  return reinterpret_cast<HWND>(SendMessageW(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)));
}

HWND markList(HWND window) { return GetDlgItem(window, IDC_MARK_LIST); }

void setListRows(HWND list, const std::vector<std::vector<std::string>>& rows, const std::vector<size_t>& selected) {
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      std::wstring text = wide(rows[r][c]);
      LVITEMW item = {};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(r);
      item.iSubItem = static_cast<int>(c);
      item.pszText = text.data();
      if (c == 0) ListView_InsertItem(list, &item);
      else ListView_SetItem(list, &item);
    }
  }
  for (size_t s : selected)
    if (s < rows.size()) ListView_SetItemState(list, static_cast<int>(s), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

std::vector<size_t> selectedListRows(HWND list) {
  std::vector<size_t> rows;
  for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list, i, LVNI_SELECTED))
    rows.push_back(static_cast<size_t>(i));
  return rows;
}

int listRowAt(HWND list, POINT client) {
  LVHITTESTINFO hit = {};
  hit.pt = client;
  return ListView_HitTest(list, &hit);
}

std::string listCellText(HWND list, int row, int column) {
  wchar_t buffer[1100] = {};
  ListView_GetItemText(list, row, column, buffer, 1099);
  return narrow(buffer, wcslen(buffer));
}

}  // namespace tv
