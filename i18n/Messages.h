#pragma once
// Every English message ID that the program shows, in one place. N_ marks a
// text for the catalogue template (xgettext --keyword=N_) without translating
// it; the text is translated where it is shown, through TranslateText or the
// window's component translation. platform/Reason.h defines the same, for
// the layers that may not include this header.
#ifndef N_
#define N_(text) text
#endif

namespace dorvane::msg {

// Texts translated one by one at the moment they are shown.
inline constexpr const wchar_t* AddNewItem = N_(L"Add new item");
inline constexpr const wchar_t* ConfirmRemoval = N_(L"Confirm removal");
inline constexpr const wchar_t* RemoveQuestion = N_(L"Remove \"%s\" from the launcher?");
inline constexpr const wchar_t* SelectFile = N_(L"Select file");
inline constexpr const wchar_t* ProgramsFilter = N_(L"Programs|*.exe;*.lnk|All files|*.*");
inline constexpr const wchar_t* SelectIcon = N_(L"Select Icon");
inline constexpr const wchar_t* IconFilesFilter = N_(L"Icon files|*.ico;*.exe;*.lnk;*.png|All files|*.*");
inline constexpr const wchar_t* TypeFileName = N_(L"Type file name");
inline constexpr const wchar_t* LauncherConfigFilter = N_(L"Launcher config|*.dvx");
inline constexpr const wchar_t* NewShortcutCreated = N_(L"New shortcut created");
inline constexpr const wchar_t* NewShortcutText =
    N_(L"A new shortcut has been created on your desktop.\r\nPin it to the taskbar and launch for setting up entries.");
// Said when the desktop shortcut of a new launcher could not be written; the
// reason follows on the next line.
inline constexpr const wchar_t* ShortcutFailed = N_(L"The shortcut could not be created on the desktop.");
inline constexpr const wchar_t* DesktopUnknown = N_(L"The desktop folder could not be found.");
inline constexpr const wchar_t* SaveFailed = N_(L"The launcher file could not be saved.");
// Said when an entry's folder could not be opened; the reason follows.
inline constexpr const wchar_t* LocationFailed = N_(L"The entry's folder could not be opened.");
// Said when the editor is saved with nothing to launch; the editor stays open.
inline constexpr const wchar_t* LaunchFileMissing =
    N_(L"Enter the file, program or folder to open in \"Open/Launch file\", or choose it with \"...\".");
// What a screen reader says for a separator row.
inline constexpr const wchar_t* SeparatorName = N_(L"Separator");
// Said when a command failed in a way nobody foresaw; the program goes on.
inline constexpr const wchar_t* UnexpectedError = N_(L"Something went wrong, and the command was not completed:");

// Designed texts of the window, translated once by the component translation.
inline constexpr const wchar_t* WindowCaption = N_(L"Dorvane");
inline constexpr const wchar_t* ClickToChangeIcon = N_(L"Click to change icon");
inline constexpr const wchar_t* IconLabel = N_(L"Icon");
inline constexpr const wchar_t* TitleLabel = N_(L"Title");
inline constexpr const wchar_t* OpenLaunchFileLabel = N_(L"Open/Launch file");
inline constexpr const wchar_t* DropFileHint = N_(L"Drop a file here to start with");
inline constexpr const wchar_t* ParametersLabel = N_(L"Parameters");
inline constexpr const wchar_t* WorkingFolderLabel = N_(L"Working folder");
inline constexpr const wchar_t* Ellipsis = N_(L"...");
inline constexpr const wchar_t* SaveHint = N_(L"Save your changes");
inline constexpr const wchar_t* CancelHint = N_(L"Discard changes and exit");
inline constexpr const wchar_t* Navigate = N_(L"Navigate");
inline constexpr const wchar_t* IconActionCaption = N_(L"actIcon");
inline constexpr const wchar_t* RemoveItem = N_(L"Remove item");
inline constexpr const wchar_t* NewLikeThis = N_(L"New like this");
inline constexpr const wchar_t* EditItem = N_(L"Edit item");
inline constexpr const wchar_t* OpenFileLocation = N_(L"Open file location");
inline constexpr const wchar_t* MakeNewLauncher = N_(L"Make new launcher");
inline constexpr const wchar_t* GettingHelp = N_(L"Getting Help");
inline constexpr const wchar_t* AddSeparator = N_(L"Add Separator");
inline constexpr const wchar_t* SelectLanguage = N_(L"Select language");

// The launcher's own icon: its command, and what is said when it could not
// be changed or brought to the icon file and the desktop shortcut (the
// reason follows on the next line).
inline constexpr const wchar_t* ChangeLauncherIcon = N_(L"Change launcher icon...");
inline constexpr const wchar_t* LauncherIconNotChanged = N_(L"The launcher icon was not changed.");
// TRANSLATORS: %s is the file the user chose as the launcher's icon.
inline constexpr const wchar_t* NoIconIn = N_(L"No image could be read from %s.");
inline constexpr const wchar_t* IconFileFailed =
    N_(L"The launcher icon is stored, but its icon file could not be written.");
inline constexpr const wchar_t* IconNotScaled = N_(L"The image could not be scaled to the taskbar's sizes.");
inline constexpr const wchar_t* ShortcutIconFailed =
    N_(L"The launcher icon is stored, but not every shortcut of the launcher could be given it.");

// Said when an entry could not be started or opened; the system's reason
// follows on the next line.
inline constexpr const wchar_t* LaunchFailed = N_(L"The entry could not be opened.");
// Said when no application could show the help document; the system's
// reason follows.
inline constexpr const wchar_t* HelpFailed = N_(L"The help document could not be opened.");
// Said once a new launcher's desktop entries are written (where the desktop
// starts programs from desktop entries rather than shortcuts).
inline constexpr const wchar_t* DesktopEntryCreated =
    N_(L"The new launcher is in your applications menu and, where you have a desktop folder, on your desktop.\n"
       "Add it to your panel or dock and start it to set up its entries.");
// Said when a new launcher's desktop entry could not be written; the reason
// follows on the next line.
inline constexpr const wchar_t* DesktopEntryFailed = N_(L"The new launcher's desktop entry could not be written.");

// Texts the toolkit itself shows: message-dialog buttons and titles.
inline constexpr const wchar_t* Yes = N_(L"Yes");
inline constexpr const wchar_t* No = N_(L"No");
inline constexpr const wchar_t* Ok = N_(L"OK");
inline constexpr const wchar_t* Cancel = N_(L"Cancel");
inline constexpr const wchar_t* Confirm = N_(L"Confirm");
inline constexpr const wchar_t* Information = N_(L"Information");
inline constexpr const wchar_t* Error = N_(L"Error");
inline constexpr const wchar_t* Warning = N_(L"Warning");

}  // namespace dorvane::msg
