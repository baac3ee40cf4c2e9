#pragma once
// Decisions of the launcher window that need no window: designed sizes and
// their DPI scaling, the rows of the item list, which actions a mode switches,
// when a drag starts and where a drop goes, what a click on a row does, and
// which image of an icon's bytes is drawn. The Windows code asks these
// functions and only carries out the answers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

class TXMLConfig;

// Sizes as designed at 96 pixels per inch.
namespace design {
inline constexpr int Dpi = 96;
inline constexpr int ItemHeight = 40;
inline constexpr int SeparatorHeight = 16;
inline constexpr int EditorBand = 250;
inline constexpr int ClientWidth = 253;
inline constexpr int ClientHeight = 336;
inline constexpr int IconLeft = 4;
inline constexpr int IconTop = 3;
inline constexpr int IconSize = 32;
inline constexpr int TextLeft = 44;
inline constexpr int CursorOffset = 16;
}  // namespace design

// A designed size at dpi, rounded like MulDiv (halves away from zero).
int ScaleDesign(int value, int dpi);

// Category texts compared by the mode switch; never translated.
namespace category {
inline constexpr const wchar_t* Main = L"Main";
inline constexpr const wchar_t* Edit = L"Edit";
inline constexpr const wchar_t* Help = L"Help";
}  // namespace category

// The state an action of this category gets from a mode switch, or nothing
// when the switch leaves it alone (empty category, or one found in neither text).
std::optional<bool> CategorySwitch(std::wstring_view category, std::wstring_view primary,
                                   std::wstring_view secondary, bool flag);

// Applies CategorySwitch to every action of a list (pointers to objects with
// Category() and SetEnabled(bool)), in list order.
template <class ActionPointers>
void EnableCategories(const ActionPointers& actions, std::wstring_view primary, std::wstring_view secondary,
                      bool flag) {
  for (auto* action : actions) {
    if (const auto state = CategorySwitch(action->Category(), primary, secondary, flag)) action->SetEnabled(*state);
  }
}

// The rows of the item list as the catalogue gives them.
struct TListRows {
  std::vector<std::wstring> texts;  // entry keys, or the one placeholder text
  std::vector<bool> separators;     // per row
  bool placeholder = false;         // the list holds no entry, only the placeholder
};
TListRows BuildListRows(TXMLConfig& store, const std::wstring& placeholderText);

// A row's height at dpi.
int RowHeight(bool separator, int dpi);
// The list's client height: its rows and one pixel.
int ListClientHeight(const TListRows& rows, int dpi);
// Drawing tells a separator row by its height alone.
bool IsSeparatorRowHeight(int rowHeight, int dpi);

struct TModifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// A left press with exactly Ctrl held, in list mode, on a row that is not a
// separator, starts a drag at once.
bool StartsDrag(bool leftButton, TModifiers mods, bool listMode, int row, int rowCount, bool rowIsSeparator);
// A drag from this list is accepted over any other row, separators included.
bool AcceptsDrop(bool sourceIsThisList, int dragIndex, int row, int rowCount);
bool IsDownwardMove(int dragIndex, int targetIndex);

// Mouse-move selection: the row under the mouse when it is an entry row.
bool SelectsOnHover(int row, int rowCount, bool rowIsSeparator);

enum class ClickAction { Nothing, Launch, NewEntry };
ClickAction DecideClick(TXMLConfig& store, const std::wstring& rowText);

// The entry the item actions work on: the selected row when it is an entry,
// nothing without a selection, on the placeholder or on a vanished key.
std::optional<std::wstring> SelectedEntryKey(TXMLConfig& store, const TListRows& rows, int selected);

// One image of an ICO file.
struct TIcoImage {
  std::size_t offset = 0;
  std::size_t size = 0;
  int width = 0;
  int height = 0;
  int bitCount = 0;
};
// The image to draw at wanted pixels: the smallest one at least that large,
// else the largest; among equal sizes the deepest colour. Nothing when the
// bytes are not an ICO file whose directory fits inside them, or when no
// image in it is a PNG or a complete DIB.
std::optional<TIcoImage> PickIcoImage(std::span<const std::uint8_t> bytes, int wanted);

}  // namespace dorvane
