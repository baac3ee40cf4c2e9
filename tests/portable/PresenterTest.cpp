// Every command's flow, driven through the presenter with a scripted view
// and a recording desktop: what the user is asked and told, which row is
// selected afterwards, what closes, and what the launcher file holds.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/uCatalogue.h"
#include "config/uXMLConfig.h"
#include "i18n/Translation.h"
#include "model/LauncherModel.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "presenter/Presenter.h"
#include "portable/I18nTestUtil.h"
#include "portable/IcoBytes.h"
#include "portable/TestUtil.h"

namespace dorvane {
// Fields as a failure shows them.
void PrintTo(const TEditorFields& f, std::ostream* os) {
  *os << "{" << ToUtf8(f.title) << " | " << ToUtf8(f.launchFile) << " | " << ToUtf8(f.parameters) << " | "
      << ToUtf8(f.folder) << " | " << f.icon.size() << " icon bytes}";
}
}  // namespace dorvane

namespace dorvane::test {
namespace {

// The texts the user reads, written out: what the presenter must choose.
const std::wstring kSaveFailed = L"The launcher file could not be saved.";
const std::wstring kLaunchMissing =
    L"Enter the file, program or folder to open in \"Open/Launch file\", or choose it with \"...\".";

// The window as the presenter sees it: it records what it is told to do,
// and answers questions and prompts from a script.
class ScriptedView final : public ILauncherView {
 public:
  // The model is not copied: the view reads its rows at each ShowRows, so the model must outlive
  // the view and any copy of it.
  explicit ScriptedView(TLauncherModel& model) : model_(&model) {}

  // One message as the user would get it. The heading and the text are kept apart because most
  // checks compare the text alone, and the kind tells an error from a warning or plain
  // information.
  struct Told {
    TMessageKind kind;
    std::wstring heading;
    std::wstring text;
  };

  // The script.
  std::deque<bool> answers;
  // Taken from the front, one for each prompt. An empty queue counts as a cancelled prompt, so a
  // test that wants a cancel simply queues nothing.
  std::deque<std::optional<std::wstring>> picks;
  // Runs while a question is open, as the user moving the pointer would.
  std::function<void()> duringQuestion;

  // What happened.
  int selected = -1;
  int shows = 0;
  // A copy of the titles made at the last ShowRows, not a live look at the model. A change the
  // presenter makes without showing the rows again therefore leaves the old titles here and fails
  // the comparison.
  std::vector<std::wstring> shownTitles;
  bool editorOpen = false;
  std::optional<TEditMode> editorMode;
  // Both ends of the editor: the presenter fills it through OpenEditor and SetEditorFields, and a
  // test assigns to it to stand for typing. The presenter gets the typed values back through
  // EditorFields.
  TEditorFields fields;
  std::optional<TEditorField> focused;
  std::vector<std::pair<TEditorField, std::wstring>> problems;
  std::vector<std::pair<std::wstring, std::wstring>> questions;
  std::vector<Told> told;
  std::vector<TFileRequest> requests;
  std::vector<std::uint8_t> launcherIcon;
  int retranslated = 0;
  bool closed = false;

  // Row numbers and titles are taken in the same call, so SelectedTitle looks up a row in the very
  // list it was chosen for. Separators become "-" to keep their place in the order.
  void ShowRows(int row) override {
    selected = row;
    ++shows;
    shownTitles.clear();
    for (const TRow& r : model_->Rows()) shownTitles.push_back(r.kind == TRowKind::Separator ? L"-" : r.title);
  }
  int SelectedRow() const override { return selected; }
  void OpenEditor(TEditMode mode, const TEditorFields& f) override {
    editorOpen = true;
    editorMode = mode;
    fields = f;
  }
  TEditorFields EditorFields() const override { return fields; }
  void SetEditorFields(const TEditorFields& f) override { fields = f; }
  void FocusField(TEditorField field) override { focused = field; }
  void ShowFieldProblem(TEditorField field, const std::wstring& text) override { problems.emplace_back(field, text); }
  void CloseEditor() override { editorOpen = false; }
  // The question is recorded first, then duringQuestion runs, and only then is the answer taken. A
  // test can thus change the selection between the question and the reply. With no answer scripted
  // the reply is no, so nothing is confirmed by accident.
  bool Ask(const std::wstring& heading, const std::wstring& question) override {
    questions.emplace_back(heading, question);
    if (duringQuestion) duringQuestion();
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Tell(TMessageKind kind, const std::wstring& heading, const std::wstring& text) override {
    told.push_back({kind, heading, text});
  }
  // The request is kept even when the prompt ends up cancelled, so a test can check title, filter
  // and folder either way.
  std::optional<std::wstring> PickFile(const TFileRequest& request) override {
    requests.push_back(request);
    if (picks.empty()) return std::nullopt;
    auto pick = picks.front();
    picks.pop_front();
    return pick;
  }
  void Retranslate() override { ++retranslated; }
  void ShowLauncherIcon(const std::vector<std::uint8_t>& icon) override { launcherIcon = icon; }
  void Close() override { closed = true; }

  std::wstring SelectedTitle() const {
    return selected >= 0 && selected < static_cast<int>(shownTitles.size()) ? shownTitles[static_cast<std::size_t>(selected)]
                                                                            : L"<none>";
  }
  // The one message told, or a note that there was none or more.
  std::wstring OnlyMessage() const {
    // The count in angle brackets cannot be mistaken for a real text. Tests that expect silence
    // compare with "<0 messages>", and a second message turns up as "<2 messages>" instead of
    // being overlooked.
    if (told.size() != 1) return L"<" + std::to_wstring(told.size()) + L" messages>";
    return told.front().text;
  }

 private:
  // A pointer rather than a reference, because tests start a case with "view =
  // ScriptedView(model)", and a reference member would take away that assignment. The object stays
  // where it is, so the presenter goes on talking to the same view.
  TLauncherModel* model_;
};

// The system as the presenter sees it: every call recorded, each answer scripted.
class RecordingDesktop final : public ILauncherDesktop {
 public:
  // One line for each recorded call, in order. Tests compare the whole vector, which also proves
  // that no further call was made. FullPath, FileDetails and Languages leave no line here, so they
  // can be asked any number of times.
  std::vector<std::wstring> calls;
  TStartOutcome start;
  TStartOutcome document;
  // The step results start out as success, so a test scripts only the step it wants to fail.
  TStepResult shown = TStepResult::Done();
  TStepResult shortcuts = TStepResult::Done();
  TStepResult iconWritten = TStepResult::Done(L"/icons/launcher.ico");
  TStepResult iconGiven = TStepResult::Done();
  std::vector<std::uint8_t> launcherIcon;
  std::vector<std::uint8_t> entryIcon;
  // Keyed by the exact path. A path without an entry gives nullopt, which is how a test scripts a
  // file the system knows nothing about.
  std::map<std::wstring, TFileDetails> details;
  std::vector<std::wstring> languages = {L"de", L"en", L"ja"};

  // Everything that decides how an entry starts goes into one line. For the second entry of
  // Three() a plain click gives "start open E2.exe [-p E2] in /work/E2".
  TStartOutcome Start(const TLaunchCommand& command, const std::wstring& verb) override {
    calls.push_back(L"start " + verb + L" " + command.CommandLine + L" [" + command.Parameters + L"] in " +
                    command.WorkingDir);
    return start;
  }
  TStartOutcome OpenDocument(const std::wstring& file) override {
    // Only the last part of the path is kept, so what a test expects does not depend on the folder
    // the document lies in.
    calls.push_back(L"document " + FileNameOf(file));
    return document;
  }
  TStepResult ShowInFolder(const std::wstring& path) override {
    calls.push_back(L"show " + path);
    return shown;
  }
  std::wstring FullPath(const std::wstring& path) override { return path; }
  TStepResult MakeLauncherShortcuts(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) override {
    // Whether an icon was passed is recorded, not its bytes: an empty vector leaves the line
    // without the ending.
    calls.push_back(L"shortcuts " + FileNameOf(launcherPath) + (icon.empty() ? L"" : L" with its icon"));
    return shortcuts;
  }
  std::vector<std::uint8_t> LauncherIconFrom(const std::wstring& file) override {
    calls.push_back(L"picture " + file);
    return launcherIcon;
  }
  TStepResult WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>&) override {
    calls.push_back(L"write icon for " + FileNameOf(launcherPath));
    return iconWritten;
  }
  TStepResult GiveLauncherIcon(const std::wstring& launcherPath, const std::wstring& iconFile) override {
    calls.push_back(L"give " + iconFile + L" to " + FileNameOf(launcherPath));
    return iconGiven;
  }
  std::vector<std::uint8_t> EntryIconFrom(const std::wstring& file) override {
    calls.push_back(L"entry icon " + file);
    return entryIcon;
  }
  std::optional<TFileDetails> FileDetails(const std::wstring& file) override {
    const auto it = details.find(file);
    if (it == details.end()) return std::nullopt;
    return it->second;
  }
  std::vector<std::wstring> Languages() override { return languages; }
};

// One entry of the file: its values by name.
using FileValues = std::map<std::string, std::string>;

// A real model and a real file in a temporary folder, with only the window and the system
// replaced. A case goes through Open, then a call on the presenter, then checks on the view, the
// desktop's calls and the file read back from disk.
class Presenter : public ::testing::Test {
 protected:
  // Both arguments are spliced into the document as raw XML, options first. Passing "" for
  // launchers gives a file without a Launchers section, which the list shows as its placeholder
  // row.
  void Open(const std::string& launchers, const std::string& options = "") {
    WriteAll(path_, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Configuration>" + options + launchers +
                        "</Configuration>");
    // Each case starts from the list, whatever the one before left open.
    model.Cancel();
    // The order matters: the file must be written before the model reads it, and Refresh must
    // build the rows before ShowRows copies them. The text given to Refresh is the caption of the
    // placeholder row.
    model.Open(path_, TXMLConfig::kTextsReadTogether);
    model.Refresh(L"Add new item");
    view.ShowRows(model.RowToSelect({}, {}));
    // A fixed clock makes new keys predictable: 2026-05-06 07:08:09 becomes "E20260506070809". If
    // that key is taken, the tests expect the next second, "E20260506070810".
    presenter.SetClock([] { return TLocalTime{2026, 5, 6, 7, 8, 9}; });
  }
  // Builds an entry whose values all come from its key, so a mix-up of entries is visible: E("E2",
  // "Two") has the command E2.exe, the parameters "-p E2" and the folder /work/E2. Nothing is
  // escaped, so a caption must not hold markup characters.
  static std::string E(const std::string& key, const std::string& caption) {
    return "<" + key + " type=\"section\"><CommandLine type=\"text\">" + key +
           ".exe</CommandLine><Caption type=\"text\">" + caption + "</Caption><Parameters type=\"text\">-p " + key +
           "</Parameters><WorkingDir type=\"text\">/work/" + key + "</WorkingDir></" + key + ">";
  }
  static std::string S(const std::string& key) {
    return "<" + key + " type=\"section\"><Separator type=\"boolean\">yes</Separator></" + key + ">";
  }
  static std::string L(const std::string& inner) { return "<Launchers type=\"section\">" + inner + "</Launchers>"; }
  std::string Three() const { return L(E("E1", "One") + E("E2", "Two") + E("E3", "Three")); }

  // The entries in the file, in its order, read with pugixml.
  std::vector<std::pair<std::string, FileValues>> EntriesInFile() const {
    // Reading with pugixml directly, not through TXMLConfig, means that a mistake made alike in
    // the program's reading and writing cannot cancel itself out here.
    const std::string bytes = ReadAll(path_);
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(bytes.data(), bytes.size())) << bytes;
    std::vector<std::pair<std::string, FileValues>> out;
    // Entries come in document order, which is not the order of the list: a new entry stands last
    // in the file even where its key sorts before E3.
    for (pugi::xml_node e : doc.child("Configuration").child("Launchers").children()) {
      FileValues values;
      // A value missing from the file has no place in the map. Checks that use at() therefore fail
      // when the element is absent, while operator[] on a copy would give an empty string.
      for (pugi::xml_node v : e.children()) values[v.name()] = v.text().get();
      out.emplace_back(e.name(), values);
    }
    return out;
  }
  // The keys in the order the list shows them.
  std::vector<std::string> KeysInFile() const {
    // Sorted as text, not by number: "E18" comes between "E1" and "E2", and "E20260506070809"
    // between "E2" and "E3". The expected key lists in the tests follow this order.
    std::vector<std::string> keys;
    for (const auto& [key, values] : EntriesInFile()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  // pugixml answers a missing node with an empty one, so "" comes back both for an option that is
  // empty and for one, or a whole Options section, that is not there.
  std::string OptionInFile(const char* name) const {
    const std::string bytes = ReadAll(path_);
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(bytes.data(), bytes.size()));
    return doc.child("Configuration").child("Options").child(name).text().get();
  }

  // The order of these members counts. They are built from top to bottom and destroyed in reverse:
  // path_ needs dir_, the view points at the model, and the presenter is built from model, view
  // and desktop, so it has to stay last.
  TranslationReset reset_;
  TempDir dir_;
  std::wstring path_ = dir_.File(L"Work.dvx");
  TLauncherModel model;
  ScriptedView view{model};
  RecordingDesktop desktop;
  TLauncherPresenter presenter{model, view, desktop, kDesktopEntryTexts};
};

// ---- the editor: save, refuse, fail, cancel ----

TEST_F(Presenter, ASaveIsDoneRefusedOrFailedAndEachEndsItsOwnWay) {
  // One row for each way a save can end. The command, the typed fields and the fault go in; the
  // rest is what must be seen afterwards in the view and in the file.
  struct Case {
    const char* name;
    TCommandId open;  // the command that opens the editor, on the second row
    TEditorFields typed;
    bool fault;
    // What follows.
    bool editorOpen;
    std::wstring problem;        // said beside the launch field
    std::wstring message;        // told in a message ("" for none)
    std::wstring selectedTitle;  // the row selected once the list is back
    std::vector<std::string> keys;
  };
  // New and Like both take a key from the clock, while Edit keeps E2. In the two rows that leave
  // the editor open, the selection is still "Two" and the keys are unchanged, since neither a
  // refusal nor a failed write may reach the list. A launch field of two blanks counts as empty.
  const Case cases[] = {
      {"a new entry", TCommandId::New, {L"Mine", L"/bin/mine", L"-x", L"/tmp", {}}, false, false, L"", L"", L"Mine",
       {"E1", "E2", "E20260506070809", "E3"}},
      {"an edit keeps its key", TCommandId::Edit, {L"Second", L"two.exe", L"", L"", {}}, false, false, L"", L"",
       L"Second", {"E1", "E2", "E3"}},
      {"a copy gets a key of its own", TCommandId::Like, {L"Copy", L"two.exe", L"", L"", {}}, false, false, L"", L"",
       L"Copy", {"E1", "E2", "E20260506070809", "E3"}},
      {"a blank launch field is refused", TCommandId::New, {L"Mine", L"  ", L"", L"", {}}, false, true, kLaunchMissing,
       L"", L"Two", {"E1", "E2", "E3"}},
      {"a failed save keeps the editor", TCommandId::Edit, {L"Second", L"two.exe", L"", L"", {}}, true, true, L"",
       kSaveFailed, L"Two", {"E1", "E2", "E3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh view drops the problems, messages and flags of the case before. The presenter and
    // the model are not replaced; Open brings them back to the list.
    view = ScriptedView(model);
    Open(Three());
    view.selected = 1;
    view.ShowRows(1);
    const std::string before = ReadAll(path_);
    presenter.Command(c.open);
    ASSERT_TRUE(view.editorOpen);
    // Stands for the user typing: all five fields are replaced at once, and the presenter meets
    // them only when Save asks for them.
    view.fields = c.typed;
    // The fault is switched on for the save alone and off again before the checks, so that neither
    // reading back nor the next case runs into it.
    SetWriteFaultForTesting(c.fault ? WriteFault::Replace : WriteFault::None);
    presenter.Command(TCommandId::Save);
    SetWriteFaultForTesting(WriteFault::None);

    EXPECT_EQ(view.editorOpen, c.editorOpen);
    EXPECT_FALSE(view.closed);
    if (c.problem.empty()) {
      EXPECT_TRUE(view.problems.empty());
    } else {
      ASSERT_EQ(view.problems.size(), 1u);
      EXPECT_EQ(view.problems[0].first, TEditorField::LaunchFile);
      EXPECT_EQ(view.problems[0].second, c.problem);
    }
    if (c.message.empty()) {
      EXPECT_TRUE(view.told.empty());
    } else {
      ASSERT_EQ(view.told.size(), 1u);
      EXPECT_EQ(view.told[0].kind, TMessageKind::Error);
      // What failed first, then on the next line why.
      EXPECT_EQ(view.told[0].text.substr(0, c.message.size() + 1), c.message + L"\n") << ToUtf8(view.told[0].text);
      // The text must be longer than the first line and its line break, so an error with an empty
      // reason fails here.
      EXPECT_GT(view.told[0].text.size(), c.message.size() + 1);
    }
    // In the rows where the save succeeds this also shows that the list was shown again: the typed
    // title can only be found among titles copied after the save.
    EXPECT_EQ(view.SelectedTitle(), c.selectedTitle);
    EXPECT_EQ(KeysInFile(), c.keys);
    if (c.editorOpen) {
      EXPECT_EQ(ReadAll(path_), before) << "nothing may be written";
      EXPECT_EQ(model.Mode(), TMode::Edit);
    }
  }
}

// The key planned when the editor opens may be taken by the time of Save. The entry must then move
// on to a free key without overwriting the other one, and the selection must follow the key really
// used, not the one planned.
TEST_F(Presenter, ASaveWhoseKeyAnotherWriterTookSelectsTheEntryWhereItLanded) {
  Open(Three());
  presenter.Command(TCommandId::New);
  // Another popup of this launcher adds an entry under the very key this
  // editor planned while it is open.
  {
    // The second writer lives only inside this block, so it is destroyed before the presenter
    // saves to the same file.
    TXMLConfig other(path_, false);
    const TCatalogueResult added =
        AddEntry(other, L"E20260506070809", TLauncherEntry{L"Theirs", L"theirs.exe", L"", L"", {}});
    ASSERT_TRUE(added.done());
    // Makes sure that the clash is really there: had AddEntry itself moved on to another key, the
    // save below would meet no conflict and the test would prove nothing.
    ASSERT_EQ(added.key, L"E20260506070809");
  }
  view.fields = TEditorFields{L"Mine", L"mine.exe", L"", L"", {}};
  presenter.Command(TCommandId::Save);
  EXPECT_EQ(KeysInFile(), (std::vector<std::string>{"E1", "E2", "E20260506070809", "E20260506070810", "E3"}));
  // In the file our entry is the last one, because it was appended, although the list shows it
  // before "Three", whose key E3 sorts after it.
  EXPECT_EQ(EntriesInFile().back().second["Caption"], "Mine");
  // The selection follows our entry to its new key, not the other writer's.
  EXPECT_EQ(view.shownTitles, (std::vector<std::wstring>{L"One", L"Two", L"Theirs", L"Mine", L"Three"}));
  EXPECT_EQ(view.SelectedTitle(), L"Mine");
}

// Something is typed before the cancel, so the unchanged bytes show that the input was dropped and
// not just that there was none.
TEST_F(Presenter, CancelClosesThePopupAndWritesNothing) {
  Open(Three());
  const std::string before = ReadAll(path_);
  presenter.Command(TCommandId::New);
  view.fields.launchFile = L"typed.exe";
  presenter.Command(TCommandId::Cancel);
  EXPECT_TRUE(view.closed);
  EXPECT_EQ(model.Mode(), TMode::List);
  EXPECT_EQ(ReadAll(path_), before);
  EXPECT_TRUE(view.told.empty());
}

// Each row runs twice, once through the file prompt and once as a drop on the open editor, and
// both must leave the same fields.
TEST_F(Presenter, AChosenOrDroppedFileFillsTheEditorAsTheShellDescribesIt) {
  TFileDetails program{L"Editor", {1, 2, 3}, false, std::nullopt};
  // The target carries its own file, parameters and folder. Choosing the .lnk must put these three
  // into the editor, so that the entry starts the target and not the shortcut.
  TFileDetails shortcut{L"Tool", {4, 5}, true, TFileDetails::TTarget{L"/opt/tool/run", L"--fast", L"/opt/tool"}};
  struct Case {
    const char* name;
    std::wstring file;
    std::optional<TFileDetails> details;
    TEditorFields before, after;
  };
  // In the first row the title "old" and the icon {9} are replaced and "-p" stays; the folder of
  // two blanks counts as empty and becomes /usr/bin, the folder of the file. In the shortcut row
  // even the filled parameters and folder give way to those of the target.
  const Case cases[] = {
      {"a program: its name replaces the title, its folder fills a blank one", L"/usr/bin/editor", program,
       {L"old", L"", L"-p", L"  ", {9}}, {L"Editor", L"/usr/bin/editor", L"-p", L"/usr/bin", {1, 2, 3}}},
      {"a typed folder stays", L"/usr/bin/editor", program, {L"", L"", L"", L"/home", {}},
       {L"Editor", L"/usr/bin/editor", L"", L"/home", {1, 2, 3}}},
      {"a shortcut is taken apart", L"/home/u/Desktop/Tool.lnk", shortcut, {L"", L"x", L"old", L"/old", {}},
       {L"Tool", L"/opt/tool/run", L"--fast", L"/opt/tool", {4, 5}}},
      {"a file the system knows nothing of keeps the title and loses the old icon", L"/tmp/unknown", std::nullopt,
       {L"Mine", L"", L"", L"", {9, 9}}, {L"Mine", L"/tmp/unknown", L"", L"/tmp", {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool dropped : {false, true}) {
      view = ScriptedView(model);
      desktop.details.clear();
      // A row without details leaves the map empty, so FileDetails answers nullopt for its file.
      if (c.details) desktop.details[c.file] = *c.details;
      Open(Three());
      presenter.Command(TCommandId::New);
      view.fields = c.before;
      if (dropped) {
        // The editor describes one entry, so only the first of several dropped files counts. The
        // second path would show in the fields if it were used.
        presenter.FilesDropped({c.file, L"/ignored/second"});
      } else {
        view.picks.push_back(c.file);
        presenter.ChooseFileFor(TEditorField::LaunchFile);
        ASSERT_EQ(view.requests.size(), 1u);
        EXPECT_EQ(view.requests[0].prompt.title, L"Select file");
        // Programs have no extension of their own here: every file is offered.
        EXPECT_EQ(view.requests[0].prompt.filter, L"");
        // The prompt starts in the folder as it was typed, blanks included, because the folder is
        // filled in only after a file has been picked.
        EXPECT_EQ(view.requests[0].prompt.initialFolder, c.before.folder);
        EXPECT_EQ(view.focused, std::optional<TEditorField>(TEditorField::LaunchFile));
      }
      EXPECT_EQ(view.fields, c.after) << "dropped: " << dropped;
      EXPECT_TRUE(view.editorOpen);
      EXPECT_EQ(KeysInFile(), (std::vector<std::string>{"E1", "E2", "E3"})) << "nothing is saved before Save";
    }
  }
}

TEST_F(Presenter, TheEditorsOtherPromptsFillTheirOwnField) {
  Open(Three());
  presenter.Command(TCommandId::New);
  // Every field has a value beforehand, so a prompt that writes into a field other than its own
  // can be noticed.
  view.fields = TEditorFields{L"T", L"run", L"-a", L"/w", {7}};
  // A parameter file is added at the end, quoted for its blank.
  view.picks.push_back(L"/data/my file.txt");
  // The old parameters stay in front with one blank between: "-a" and /data/my file.txt give -a
  // "/data/my file.txt". Without the quotes the program would receive two arguments.
  presenter.ChooseFileFor(TEditorField::Parameters);
  EXPECT_EQ(view.fields.parameters, L"-a \"/data/my file.txt\"");
  EXPECT_EQ(view.focused, std::optional<TEditorField>(TEditorField::Parameters));
  // The working folder from a folder prompt.
  view.picks.push_back(L"/srv");
  presenter.ChooseFileFor(TEditorField::Folder);
  EXPECT_EQ(view.fields.folder, L"/srv");
  EXPECT_EQ(view.requests.back().kind, TFileRequest::Kind::Folder);
  // An icon: the file's, and a file that gives none leaves the one there was.
  desktop.entryIcon = {1, 1, 1};
  view.picks.push_back(L"/icons/a.png");
  presenter.Command(TCommandId::Icon);
  EXPECT_EQ(view.fields.icon, (std::vector<std::uint8_t>{1, 1, 1}));
  // Labels and patterns alternate, separated by bars, and the patterns of one label are separated
  // by semicolons.
  EXPECT_EQ(view.requests.back().prompt.filter, L"Icon files|*.ico;*.exe;*.lnk;*.png|All files|*.*");
  // An empty result stands for a file with no icon in it. The earlier icon {1, 1, 1} must survive,
  // unlike after a new launch file, where the old icon goes.
  desktop.entryIcon.clear();
  view.picks.push_back(L"/icons/nothing.txt");
  presenter.Command(TCommandId::Icon);
  EXPECT_EQ(view.fields.icon, (std::vector<std::uint8_t>{1, 1, 1}));
  // A cancelled prompt changes nothing.
  const TEditorFields before = view.fields;
  // No pick is queued any more, so the prompt returns nullopt as if the user had cancelled it.
  presenter.ChooseFileFor(TEditorField::LaunchFile);
  EXPECT_EQ(view.fields, before);
  EXPECT_EQ(view.fields.title, L"T");
}

// ---- list mode ----

TEST_F(Presenter, RemovingAsksAboutTheEntryByNameAndRemovesThatOne) {
  struct Case {
    const char* name;
    int row;
    bool yes;
    std::wstring question;
    std::vector<std::string> keys;
    std::wstring selectedTitle;
  };
  // With "One" gone, row 0 is the separator, so the selection moves on to "Two". With the
  // separator at row 1 gone, "Two" has moved up into that row and is selected.
  const Case cases[] = {
      // The keyboard goes on at the entry nearest the place, past the separator.
      {"yes removes it", 0, true, L"Remove \"One\" from the launcher?", {"E18", "E2", "E3"}, L"Two"},
      {"no keeps it", 0, false, L"Remove \"One\" from the launcher?", {"E1", "E18", "E2", "E3"}, L"One"},
      {"a separator is named for what it is", 1, true, L"Remove \"Separator\" from the launcher?", {"E1", "E2", "E3"},
       L"Two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = ScriptedView(model);
    Open(L(E("E1", "One") + S("E18") + E("E2", "Two") + E("E3", "Three")));
    view.ShowRows(c.row);
    // The answer has to be queued before the command, because Ask takes it while Command is still
    // running.
    view.answers.push_back(c.yes);
    presenter.Command(TCommandId::Delete);
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0].first, L"Confirm removal");
    EXPECT_EQ(view.questions[0].second, c.question);
    EXPECT_EQ(KeysInFile(), c.keys);
    EXPECT_EQ(view.SelectedTitle(), c.selectedTitle);
    EXPECT_FALSE(view.closed);
  }
}

// The row has to be turned into an entry before the question is asked. If it were looked up again
// after the answer, row 2 would be read and "Three" would be lost instead of "One".
TEST_F(Presenter, TheEntryConfirmedIsRemovedWhereverTheSelectionWentMeanwhile) {
  Open(Three());
  view.ShowRows(0);
  view.answers.push_back(true);
  // Sets the selection directly, without showing the rows, as a moving pointer would while the
  // question is up.
  view.duringQuestion = [&] { view.selected = 2; };
  presenter.Command(TCommandId::Delete);
  EXPECT_EQ(KeysInFile(), (std::vector<std::string>{"E2", "E3"}));
}

TEST_F(Presenter, ChangesInTheListAreSavedAndAFailureIsToldWithTheFileAsItIs) {
  struct Case {
    const char* name;
    std::function<void(TLauncherPresenter&, ScriptedView&)> run;
    bool fault;
    std::vector<std::wstring> titles;  // as the list shows them afterwards
    std::wstring selectedTitle;
  };
  // The second number of Moved is the row where the entry ends up, counted in the finished list:
  // Moved(0, 2) on One, Two, Three gives Two, Three, One. In the failed rows the list must go back
  // to the file's order, with the same entry still selected.
  const Case cases[] = {
      {"a separator below the selected entry", [](auto& p, auto& v) { v.ShowRows(0), p.Command(TCommandId::Separator); },
       false, {L"One", L"-", L"Two", L"Three"}, L"One"},
      {"an entry moved down lands on the target row", [](auto& p, auto&) { p.Moved(0, 2); }, false,
       {L"Two", L"Three", L"One"}, L"One"},
      {"an entry moved up", [](auto& p, auto&) { p.Moved(2, 0); }, false, {L"Three", L"One", L"Two"}, L"Three"},
      {"a failed separator", [](auto& p, auto& v) { v.ShowRows(0), p.Command(TCommandId::Separator); }, true,
       {L"One", L"Two", L"Three"}, L"One"},
      {"a failed move", [](auto& p, auto& v) { v.ShowRows(0), p.Moved(0, 2); }, true, {L"One", L"Two", L"Three"},
       L"One"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = ScriptedView(model);
    Open(Three());
    const std::string before = ReadAll(path_);
    SetWriteFaultForTesting(c.fault ? WriteFault::Replace : WriteFault::None);
    c.run(presenter, view);
    SetWriteFaultForTesting(WriteFault::None);
    EXPECT_EQ(view.shownTitles, c.titles);
    EXPECT_EQ(view.SelectedTitle(), c.selectedTitle);
    if (c.fault) {
      // Only the beginning is compared, since the reason after it comes from the failed write.
      EXPECT_EQ(view.OnlyMessage().substr(0, kSaveFailed.size()), kSaveFailed);
      EXPECT_EQ(ReadAll(path_), before);
    } else {
      EXPECT_TRUE(view.told.empty());
      // What the list shows is what the file holds, read again from the disk.
      TLauncherModel reread;
      // A second model reads the file from scratch, so an order that exists only in the memory of
      // the first one is caught.
      reread.Open(path_, TXMLConfig::kTextsReadTogether);
      reread.Refresh(L"Add new item");
      std::vector<std::wstring> titles;
      for (const TRow& r : reread.Rows()) titles.push_back(r.kind == TRowKind::Separator ? L"-" : r.title);
      EXPECT_EQ(titles, c.titles);
    }
    EXPECT_FALSE(view.closed);
  }
}

TEST_F(Presenter, FilesDroppedOnTheListBecomeEntriesTheLastOneSelected) {
  Open(Three());
  desktop.details[L"/usr/bin/editor"] = TFileDetails{L"Editor", {}, false, std::nullopt};
  desktop.details[L"/home/u/notes.txt"] = TFileDetails{L"notes.txt", {}, false, std::nullopt};
  // Both files arrive within the same second of the fixed clock. The first takes E20260506070809,
  // and the second has to move on to E20260506070810.
  presenter.FilesDropped({L"/usr/bin/editor", L"/home/u/notes.txt"});
  const auto entries = EntriesInFile();
  ASSERT_EQ(entries.size(), 5u);
  // Index 3 and 4 are places in the file, where the two new entries follow the three old ones; in
  // the list they stand before "Three".
  EXPECT_EQ(entries[3].first, "E20260506070809");
  EXPECT_EQ(entries[3].second.at("Caption"), "Editor");
  EXPECT_EQ(entries[3].second.at("CommandLine"), "/usr/bin/editor");
  EXPECT_EQ(entries[3].second.at("WorkingDir"), "/usr/bin");
  EXPECT_EQ(entries[4].first, "E20260506070810");
  EXPECT_EQ(entries[4].second.at("Caption"), "notes.txt");
  EXPECT_EQ(view.SelectedTitle(), L"notes.txt");
  EXPECT_FALSE(view.closed);
}

TEST_F(Presenter, AClickStartsTheEntryAndOnlyAStartedOneClosesThePopup) {
  struct Case {
    const char* name;
    TModifiers mods;
    TStartOutcome outcome;
    bool closed;
    std::wstring message;
  };
  // Only Started closes the popup. Declined is the user's own choice and gets no message, and a
  // failure with an empty reason gets none either, because the system has already told the user.
  // Only a failure with a reason is told, as three lines: what failed, the title with its command,
  // and why.
  const Case cases[] = {
      {"started", {}, {TStartResult::Started, {}}, true, L""},
      {"as administrator", {true, true, false}, {TStartResult::Started, {}}, true, L""},
      {"declined at the elevation prompt", {true, true, false}, {TStartResult::Declined, {}}, false, L""},
      {"failed, the system said why", {}, {TStartResult::Failed, {}}, false, L""},
      {"failed, our words", {}, {TStartResult::Failed, TReason::Verbatim(L"No such file")}, false,
       L"The entry could not be opened.\nTwo (E2.exe)\nNo such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = ScriptedView(model);
    desktop.calls.clear();
    desktop.start = c.outcome;
    Open(Three());
    presenter.RowActivated(1, c.mods);
    // Ctrl and Shift together ask for elevation, which goes to the system as the verb "runas";
    // otherwise the verb is "open".
    const std::wstring verb = c.mods.ctrl && c.mods.shift ? L"runas" : L"open";
    EXPECT_EQ(desktop.calls, (std::vector<std::wstring>{L"start " + verb + L" E2.exe [-p E2] in /work/E2"}));
    EXPECT_EQ(view.closed, c.closed);
    if (c.message.empty()) {
      EXPECT_TRUE(view.told.empty());
    } else {
      EXPECT_EQ(view.OnlyMessage(), c.message);
    }
  }
  // The placeholder of an empty launcher opens the editor instead.
  view = ScriptedView(model);
  desktop.calls.clear();
  // No entries at all: row 0 is then the placeholder, and activating it must open a new entry
  // without any call to the desktop.
  Open("");
  presenter.RowActivated(0);
  EXPECT_TRUE(view.editorOpen);
  EXPECT_EQ(view.editorMode, std::optional<TEditMode>(emNew));
  EXPECT_TRUE(desktop.calls.empty());
}

TEST_F(Presenter, EscClosesTheListButNotTheEditor) {
  Open(Three());
  presenter.Command(TCommandId::New);
  presenter.Escape();
  EXPECT_FALSE(view.closed);
  presenter.Command(TCommandId::Cancel);
  EXPECT_TRUE(view.closed);
  // closed stays true once it is set, so without a fresh view the last check would pass whatever
  // Escape did.
  view = ScriptedView(model);
  Open(Three());
  presenter.Escape();
  EXPECT_TRUE(view.closed);
}

// Going to another program closes a popup in list mode; the editor stays
// open for the user to fetch a file there, and nothing is written.
TEST_F(Presenter, GoingToAnotherProgramClosesTheListButNotTheEditor) {
  Open(Three());
  const std::string before = ReadAll(path_);
  // The editor is opened first, so the same call is tried in edit mode and, with a fresh view, in
  // list mode.
  presenter.Command(TCommandId::New);
  presenter.Deactivated();
  EXPECT_FALSE(view.closed);
  EXPECT_EQ(ReadAll(path_), before);
  view = ScriptedView(model);
  Open(Three());
  presenter.Deactivated();
  EXPECT_TRUE(view.closed);
}

// ---- language ----

TEST_F(Presenter, ALanguageChoiceIsStoredAndClosesThePopup) {
  Open(Three());
  // One choice has three effects that are checked apart: the language in use changes, the view is
  // told once to retranslate, and the code is stored in the file's options.
  presenter.LanguageChosen(L"de");
  EXPECT_EQ(CurrentLanguage(), L"de");
  EXPECT_EQ(view.retranslated, 1);
  EXPECT_TRUE(view.closed);
  EXPECT_TRUE(view.told.empty());
  EXPECT_EQ(OptionInFile("language"), "de");
}

// The popup closes even though the write failed, unlike a failed save in the editor, where staying
// open protects what was typed. The empty option shows that nothing of the choice reached the
// file.
TEST_F(Presenter, ALanguageTheFileCannotTakeIsToldAndThePopupClosesAllTheSame) {
  Open(Three());
  SetWriteFaultForTesting(WriteFault::Replace);
  presenter.LanguageChosen(L"ja");
  SetWriteFaultForTesting(WriteFault::None);
  EXPECT_TRUE(view.closed);
  EXPECT_EQ(view.OnlyMessage().substr(0, kSaveFailed.size()), kSaveFailed);
  EXPECT_EQ(OptionInFile("language"), "");
}

// ---- the menu ----

TEST_F(Presenter, TheMenuListsEveryCommandInItsGroupsWithItsState) {
  Open(Three(), "<Options type=\"section\"><language type=\"text\">de</language></Options>");
  SwitchLanguage(L"de");
  view.ShowRows(0);
  // Two folders that differ only in case. The exact spelling wins, so "de" is marked and "DE" is
  // not; marking both would put two stars into the text below.
  desktop.languages = {L"DE", L"de", L"en"};
  std::wstring shape;
  // The whole menu becomes one string, so order, groups and states are compared in one go: "| " is
  // a dividing line, "(off)" a disabled command, square brackets hold the shortcut, and a star
  // marks the language in use.
  for (const TMenuEntry& m : presenter.Menu()) {
    if (m.kind == TMenuEntry::Kind::Line) {
      shape += L"| ";
      continue;
    }
    // No catalogue is loaded: captions stay the English IDs.
    shape += m.caption + (m.enabled ? L"" : L"(off)") + (m.shortcut.empty() ? L"" : L"[" + m.shortcut + L"]");
    for (const TLanguageChoice& l : m.languages) shape += L" " + l.code + (l.current ? L"*" : L"");
    shape += L" ";
  }
  // Open file location looks for E1.exe, which is not there.
  EXPECT_EQ(shape,
            L"Add new item New like this Add Separator | Edit item Open file location(off) | Remove item | "
            L"Make new launcher Change launcher icon... | Select language DE de* en Getting Help[F1] ");
  // A catalogue folder spelled in small letters still marks the language in use.
  SwitchLanguage(L"pt_BR");
  desktop.languages = {L"en", L"pt_br"};
  // A presenter of its own: the languages are listed once, as its menu first opens.
  TLauncherPresenter fresh{model, view, desktop, kDesktopEntryTexts};
  // Here no folder matches "pt_BR" exactly, so the comparison without regard to case has to find
  // "pt_br".
  std::wstring marked;
  for (const TMenuEntry& m : fresh.Menu())
    for (const TLanguageChoice& l : m.languages) marked += l.code + (l.current ? L"* " : L" ");
  EXPECT_EQ(marked, L"en pt_br* ");
  // In the editor only help is offered.
  presenter.Command(TCommandId::Edit);
  std::wstring offered;
  for (const TMenuEntry& m : presenter.Menu())
    if (m.kind == TMenuEntry::Kind::Command && m.enabled) offered += m.caption + L";";
  EXPECT_EQ(offered, L"Getting Help;");
}

// ---- beyond the launcher ----

TEST_F(Presenter, OpenFileLocationShowsTheFileOrAtLeastItsFolderAndClosesOrSaysWhyNot) {
  const std::wstring tool = dir_.File(L"tool.exe");
  // The file has to exist, because the command is off for an entry whose file is not found, as the
  // menu test shows for E1.exe.
  WriteAll(tool, "x");
  const std::wstring folder = dir_.path().wstring();
  struct Case {
    const char* name;
    TStepResult shown;
    TStartOutcome opened;
    std::vector<std::wstring> calls;
    bool closed;
    std::wstring message;
  };
  // The folder is opened only after selecting the file has failed, hence one call in the first row
  // and two in the others. When both fail, the message gives the first reason, "no file manager",
  // and not that of the second attempt.
  const Case cases[] = {
      {"selected in its folder", TStepResult::Done(), {}, {L"show " + tool}, true, L"<0 messages>"},
      {"the folder opened where selecting failed", TStepResult::Failure(TReason::Verbatim(L"E_FAIL")),
       {TStartResult::Started, {}}, {L"show " + tool, L"document " + FileNameOf(folder)}, true, L"<0 messages>"},
      {"neither", TStepResult::Failure(TReason::Verbatim(L"no file manager")),
       {TStartResult::Failed, TReason::Verbatim(L"no application")},
       {L"show " + tool, L"document " + FileNameOf(folder)}, false,
       L"The entry's folder could not be opened.\nno file manager"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = ScriptedView(model);
    desktop.calls.clear();
    desktop.shown = c.shown;
    desktop.document = c.opened;
    Open(L("<E1 type=\"section\"><CommandLine type=\"text\">" + ToUtf8(tool) + "</CommandLine></E1>"));
    view.ShowRows(0);
    presenter.Command(TCommandId::Location);
    EXPECT_EQ(desktop.calls, c.calls);
    EXPECT_EQ(view.closed, c.closed);
    EXPECT_EQ(view.OnlyMessage(), c.message);
  }
}

TEST_F(Presenter, MakeNewLauncherPromptsMakesItsShortcutsSaysSoAndCloses) {
  // One row for each way the command can end. Apart from the file that is no launcher, the new
  // file is there even when its shortcuts failed: it is made first and not taken back.
  struct Case {
    const char* name;
    std::wstring typed;  // what the prompt gives
    std::string existing;  // the file's bytes before, "" for no file
    TStepResult shortcuts;
    std::wstring message;
    TMessageKind kind;
    // Also decides which file the model is expected to have open at the end: the new launcher when
    // the popup closes, the old one when an error keeps it open.
    bool closed;
    bool made;  // the new launcher file is there afterwards
  };
  const std::wstring made =
      L"The new launcher is in your applications menu and, where you have a desktop folder, on your desktop.\n"
      L"Add it to your panel or dock and start it to set up its entries.";
  // The first row types "Play" without an extension and still expects Play.dvx, so the presenter
  // has to complete the name itself. An empty message in the last row means that only its first
  // line is compared.
  const Case cases[] = {
      {"a new file", L"Play", "", TStepResult::Done(), made, TMessageKind::Information, true, true},
      {"shortcuts that could not be written", L"Play.dvx", "",
       TStepResult::Failure(TReason::Verbatim(L"disk full")),
       L"The new launcher's desktop entry could not be written.\ndisk full", TMessageKind::Error, false, true},
      {"no desktop folder", L"Play.dvx", "", TStepResult{TStepResult::Status::NoDesktop, {}, {}},
       L"The new launcher's desktop entry could not be written.\nThe desktop folder could not be found.",
       TMessageKind::Error, false, true},
      {"a file that is no launcher", L"Play.dvx", "<?xml version=\"1.0\"?><html/>", TStepResult::Done(), L"",
       TMessageKind::Error, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = ScriptedView(model);
    desktop.calls.clear();
    desktop.shortcuts = c.shortcuts;
    Open(Three());
    const std::wstring target = dir_.File(L"Play.dvx");
    // Removes what the case before has made; otherwise the next one would run into an existing
    // launcher instead of creating a new one. Removing a file that is not there is no error.
    std::filesystem::remove(target);
    if (!c.existing.empty()) WriteAll(target, c.existing);
    view.picks.push_back(dir_.File(c.typed));
    presenter.Command(TCommandId::Launcher);
    ASSERT_EQ(view.requests.size(), 1u);
    EXPECT_EQ(view.requests[0].kind, TFileRequest::Kind::SaveFile);
    EXPECT_EQ(view.requests[0].prompt.title, L"Type file name");
    EXPECT_EQ(view.requests[0].prompt.filter, L"Launcher config|*.dvx");
    EXPECT_EQ(view.requests[0].prompt.defaultExtension, L".dvx");
    EXPECT_EQ(view.closed, c.closed);
    EXPECT_EQ(FileExists(target), c.made);
    if (!c.existing.empty()) {
      // Refused before any shortcut, the file as it was, and why it was refused.
      EXPECT_TRUE(desktop.calls.empty());
      EXPECT_EQ(ReadAll(target), c.existing);
      ASSERT_EQ(view.told.size(), 1u);
      // 55 characters are the first line, 54 long, and its line break. What follows is the reason,
      // which is not compared here.
      EXPECT_EQ(view.told[0].text.substr(0, 55), L"The new launcher's desktop entry could not be written.\n");
      continue;
    }
    EXPECT_EQ(desktop.calls, (std::vector<std::wstring>{L"shortcuts Play.dvx"}));
    ASSERT_EQ(view.told.size(), 1u);
    EXPECT_EQ(view.told[0].kind, c.kind);
    EXPECT_EQ(view.told[0].text, c.message);
    if (c.closed) {
      EXPECT_EQ(view.told[0].heading, L"New shortcut created");
    }
    // The launcher shown keeps its rows while the message is up and after it.
    EXPECT_EQ(model.FileName(), c.closed ? target : path_);
  }
}

TEST_F(Presenter, AnExistingLauncherChosenAsNewKeepsItsEntriesAndGivesItsShortcutsItsIcon) {
  Open(Three());
  const std::wstring target = dir_.File(L"Play.dvx");
  // A launcher with an icon among its options, stored as hex text, and one entry. Both must come
  // through untouched, which the comparison of the bytes checks further down.
  const std::string existing = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Configuration><Options type=\"section\">"
                               "<Icon type=\"binary\">" + Hex(SolidIco(16, 0xFF00FF00)) + "</Icon></Options>" +
                               L(E("E7", "Seven")) + "</Configuration>";
  WriteAll(target, existing);
  view.picks.push_back(target);
  presenter.Command(TCommandId::Launcher);
  // The ending "with its icon" is recorded only for icon bytes that are not empty, so the icon
  // must have been read from the chosen file: the launcher opened above has none.
  EXPECT_EQ(desktop.calls, (std::vector<std::wstring>{L"shortcuts Play.dvx with its icon"}));
  EXPECT_EQ(ReadAll(target), existing);
  EXPECT_TRUE(view.closed);
}

// The steps run in a fixed order: read the picture, store the icon in the launcher file, write the
// icon file, give it to the shortcuts. The first failure ends the chain, and the recorded calls
// show how far it got.
TEST_F(Presenter, ChangeLauncherIconStoresItAndBringsItToTheShortcutsOrSaysWhichStepFailed) {
  const std::vector<std::uint8_t> icon = SolidIco(16, 0xFF3366CC);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> picture;
    TStepResult written, given;
    std::wstring message;
    bool stored;
    std::vector<std::wstring> calls;
  };
  const std::wstring picture = L"/pictures/p.png";
  // The path that the writing step returns is the one handed to the shortcuts, as /l/Work.ab12.ico
  // shows in the first row. From "not scaled" on the icon is already stored, so these messages say
  // so, and the option stays in the file although a later step failed.
  const Case cases[] = {
      {"all done", icon, TStepResult::Done(L"/l/Work.ab12.ico"), TStepResult::Done(), L"<0 messages>", true,
       {L"picture " + picture, L"write icon for Work.dvx", L"give /l/Work.ab12.ico to Work.dvx"}},
      {"no image in the file", {}, TStepResult::Done(), TStepResult::Done(),
       L"The launcher icon was not changed.\nNo image could be read from /pictures/p.png.", false,
       {L"picture " + picture}},
      {"bytes that are no one-image icon", {0, 0, 1, 0}, TStepResult::Done(), TStepResult::Done(), L"", false,
       {L"picture " + picture}},
      {"not scaled", icon, TStepResult{TStepResult::Status::NotScaled, {}, {}}, TStepResult::Done(),
       L"The launcher icon is stored, but its icon file could not be written.\n"
       L"The image could not be scaled to the taskbar's sizes.",
       true, {L"picture " + picture, L"write icon for Work.dvx"}},
      {"the shortcuts refused it", icon, TStepResult::Done(L"/l/i.ico"),
       TStepResult::Failure(TReason::Verbatim(L"access denied")),
       L"The launcher icon is stored, but not every shortcut of the launcher could be given it.\naccess denied", true,
       {L"picture " + picture, L"write icon for Work.dvx", L"give /l/i.ico to Work.dvx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = ScriptedView(model);
    desktop.calls.clear();
    desktop.launcherIcon = c.picture;
    desktop.iconWritten = c.written;
    desktop.iconGiven = c.given;
    Open(Three());
    view.picks.push_back(picture);
    presenter.Command(TCommandId::LauncherIcon);
    EXPECT_EQ(view.requests.at(0).prompt.title, L"Select Icon");
    EXPECT_EQ(desktop.calls, c.calls);
    if (c.message.empty()) {
      // 34 characters are the length of this sentence. The reason after it is left open for bytes
      // that were read but refused as an icon.
      EXPECT_EQ(view.OnlyMessage().substr(0, 34), L"The launcher icon was not changed.");
    } else {
      EXPECT_EQ(view.OnlyMessage(), c.message);
    }
    EXPECT_EQ(OptionInFile("Icon"), c.stored ? Hex(icon) : "");
    // The window gets the new icon exactly in the cases where it was stored, so what is shown and
    // what the file holds agree.
    EXPECT_EQ(view.launcherIcon, c.stored ? icon : std::vector<std::uint8_t>());
    EXPECT_FALSE(view.closed);
  }
}

TEST_F(Presenter, HelpOpensTheLanguagesDocumentAndSaysWhyOnlyWhenTheSystemDidNot) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    view = ScriptedView(model);
    desktop.calls.clear();
    desktop.document = fails ? TStartOutcome{TStartResult::Failed, TReason::Verbatim(L"no PDF viewer")}
                             : TStartOutcome{TStartResult::Started, {}};
    Open(Three());
    presenter.Command(TCommandId::Help);
    ASSERT_EQ(desktop.calls.size(), 1u);
    // Only the marker and the extension are checked, because the document's name depends on the
    // language in use.
    EXPECT_EQ(desktop.calls[0].substr(0, 9), L"document ");
    EXPECT_EQ(ExtensionPart(desktop.calls[0]), L".pdf");
    EXPECT_FALSE(view.closed);
    EXPECT_EQ(view.OnlyMessage(), fails ? L"The help document could not be opened.\nno PDF viewer" : L"<0 messages>");
  }
}

TEST_F(Presenter, ALauncherThatCannotBeSavedSaysWhyOnceItIsShown) {
  // A folder where the launcher file should be: nothing can ever be saved there.
  const std::wstring folder = dir_.File(L"folder.dvx");
  std::filesystem::create_directories(folder);
  // The model is opened directly, because the fixture's Open would first try to write a file at
  // the path, and a folder is in its place.
  model.Open(folder, TXMLConfig::kTextsReadTogether);
  model.Refresh(L"Add new item");
  presenter.Shown();
  ASSERT_EQ(view.told.size(), 1u);
  EXPECT_EQ(view.told[0].kind, TMessageKind::Warning);
  EXPECT_FALSE(view.told[0].text.empty());
  // A launcher that can be saved says nothing.
  view = ScriptedView(model);
  Open(Three());
  presenter.Shown();
  EXPECT_TRUE(view.told.empty());
}

// Completion happens at two moments, on leaving the field and on saving straight from it, and each
// row is run through both.
TEST_F(Presenter, ATypedLaunchFileIsCompletedAsAChosenOneWithoutTakingWhatTheUserTyped) {
  desktop.details[L"/windows/notepad.exe"] = TFileDetails{L"Notepad", {1, 2}, false, std::nullopt};
  desktop.details[L"/home/u/Desktop/Tool.lnk"] =
      TFileDetails{L"Tool", {4, 5}, true, TFileDetails::TTarget{L"/opt/tool/run", L"--fast", L"/opt/tool"}};
  desktop.details[L"/usr/share/applications/gimp.desktop"] = TFileDetails{L"GIMP", {6}, true, std::nullopt};
  struct Case {
    const char* name;
    TEditorFields typed, after;
  };
  // For a typed file only empty fields are filled: "My editor", "/data" and the icon {9} stay,
  // where choosing the file would have replaced the title and the icon. A shortcut with a target
  // is the exception: its title "x" gives way to "Tool". The desktop entry has no target, so it
  // stays the launch file itself.
  const Case cases[] = {
      {"a program gets its icon, title and folder", {L"", L"/windows/notepad.exe", L"", L"", {}},
       {L"Notepad", L"/windows/notepad.exe", L"", L"/windows", {1, 2}}},
      {"what the user typed stays", {L"My editor", L"/windows/notepad.exe", L"-n", L"/data", {9}},
       {L"My editor", L"/windows/notepad.exe", L"-n", L"/data", {9}}},
      {"a shortcut stands for its target", {L"x", L"/home/u/Desktop/Tool.lnk", L"", L"", {}},
       {L"Tool", L"/opt/tool/run", L"--fast", L"/opt/tool", {4, 5}}},
      {"a desktop entry brings its name and icon", {L"", L"/usr/share/applications/gimp.desktop", L"", L"", {}},
       {L"GIMP", L"/usr/share/applications/gimp.desktop", L"", L"/usr/share/applications", {6}}},
      {"a file the system cannot tell of stays as typed", {L"", L"/nowhere/x", L"", L"", {}},
       {L"", L"/nowhere/x", L"", L"", {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool byLeaving : {true, false}) {
      view = ScriptedView(model);
      Open(Three());
      presenter.Command(TCommandId::New);
      view.fields = c.typed;
      if (byLeaving) {
        presenter.LaunchFieldLeft();
        EXPECT_EQ(view.fields, c.after);
        // Leaving again after the user changed the title keeps their title.
        view.fields.title = L"Changed";
        // The launch file is the same as at the first leaving, so completing it once more must not
        // bring the old title back.
        presenter.LaunchFieldLeft();
        EXPECT_EQ(view.fields.title, L"Changed");
        continue;
      }
      // Saved straight from the field: completed, then written.
      presenter.Command(TCommandId::Save);
      // An entry saved without a title takes its launch file as the caption, so /nowhere/x is
      // stored under that name.
      if (c.after.title.empty()) {
        EXPECT_EQ(EntriesInFile().back().second.at("Caption"), ToUtf8(c.after.launchFile));
      } else {
        EXPECT_EQ(EntriesInFile().back().second.at("Caption"), ToUtf8(c.after.title));
      }
      EXPECT_EQ(EntriesInFile().back().second.at("CommandLine"), ToUtf8(c.after.launchFile));
      // at() requires the element even for an empty folder, so the folder has to be written as an
      // empty value and not left out.
      EXPECT_EQ(EntriesInFile().back().second.at("WorkingDir"), ToUtf8(c.after.folder));
    }
  }
}

TEST_F(Presenter, ALauncherThatCanNeverBeSavedOffersNoChangeAndSaysWhyAgain) {
  const std::wstring folder = dir_.File(L"folder.dvx");
  std::filesystem::create_directories(folder);
  model.Open(folder, TXMLConfig::kTextsReadTogether);
  model.Refresh(L"Add new item");
  // The launcher has no entries, so row 0 is the placeholder that would otherwise open the editor.
  view.ShowRows(0);
  std::wstring offered;
  for (const TMenuEntry& m : presenter.Menu())
    if (m.kind == TMenuEntry::Kind::Command && m.enabled) offered += m.caption + L";";
  // What is left are the commands that need no write to this launcher's entries or icon.
  EXPECT_EQ(offered, L"Make new launcher;Select language;Getting Help;");
  // A click on "Add new item" opens no editor to fill in in vain: the
  // reason is said again.
  presenter.RowActivated(0);
  EXPECT_FALSE(view.editorOpen);
  ASSERT_EQ(view.told.size(), 1u);
  EXPECT_EQ(view.told[0].kind, TMessageKind::Warning);
  // The command and the drop are sent directly, past the disabled menu, and still must not open an
  // editor or put a file in place of the folder.
  presenter.Command(TCommandId::New);
  presenter.FilesDropped({L"/usr/bin/editor"});
  EXPECT_FALSE(view.editorOpen);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(Presenter, ALongTitleOrPathIsShortenedInQuestionsAndMessages) {
  const std::string title(300, 'T');
  Open(L(E("E1", title)));
  view.ShowRows(0);
  // No answer is scripted, so the question is answered with no and the entry stays; only the
  // wording matters here.
  presenter.Command(TCommandId::Delete);
  ASSERT_EQ(view.questions.size(), 1u);
  const std::wstring expected =
      L"Remove \"" + std::wstring(59, L'T') + L"\u2026\" from the launcher?";
  EXPECT_EQ(view.questions[0].second, expected);

  // 223 characters in all. A title is cut at its end, to 59 characters and the ellipsis, but a
  // path is cut in the middle, so that its beginning and the file name can still be read.
  const std::wstring longPath = L"/home/user/" + std::wstring(200, L'p') + L"/picture.png";
  view.picks.push_back(longPath);
  presenter.Command(TCommandId::LauncherIcon);
  EXPECT_EQ(view.OnlyMessage(), L"The launcher icon was not changed.\nNo image could be read from /home/user/pppppppp"
                                L"\u2026pppppppppppppppppppppppppppp/picture.png.");
}

TEST_F(Presenter, AnEntryOfAnotherSystemIsNotStartedAndSaysWhich) {
  // On Windows a path with a drive letter is a native one, so the entry would really be started
  // and there would be nothing to refuse.
  if (kNativePathStyle == PathStyle::Windows) GTEST_SKIP() << "a drive letter is this system's own";
  Open(L("<E1 type=\"section\"><CommandLine type=\"text\">C:\\windows\\notepad.exe</CommandLine>"
         "<Caption type=\"text\">Notepad</Caption><WorkingDir type=\"text\">C:\\Users\\Bob</WorkingDir></E1>"));
  presenter.RowActivated(0);
  // The refusal comes before the desktop is asked at all; the message names the entry and its
  // path, followed by the reason.
  EXPECT_TRUE(desktop.calls.empty());
  EXPECT_FALSE(view.closed);
  EXPECT_EQ(view.OnlyMessage(),
            L"The entry could not be opened.\nNotepad (C:\\windows\\notepad.exe)\n"
            L"This path belongs to another system and is not available on this system.");
  // Nor is its folder offered to be shown.
  EXPECT_FALSE(model.Enabled(TCommandId::Location, 0));
}

}  // namespace
}  // namespace dorvane::test
