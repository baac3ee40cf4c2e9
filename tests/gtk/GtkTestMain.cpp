// The in-process tests' start: a private desktop set up before GTK or GIO
// read the environment, then a GTK display (the caller's private Xvfb).
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "GtkTest.h"
#include "i18n/Translation.h"

namespace dorvane::gtktest {

namespace {
std::string gDesktop;

void Write(const std::string& path, const std::string& text, int mode = 0644) {
  if (!g_file_set_contents(path.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr)) std::abort();
  g_chmod(path.c_str(), mode);
}

void MakeDesktop() {
  gchar* made = g_dir_make_tmp("dorvane-gtk-XXXXXX", nullptr);
  if (!made) std::abort();
  gDesktop = made;
  g_free(made);
  const std::string data = gDesktop + "/data", config = gDesktop + "/config";
  g_mkdir_with_parents((data + "/applications").c_str(), 0700);
  g_mkdir_with_parents(config.c_str(), 0700);
  // Written whole, then renamed: a test waiting for the file never reads half of it.
  Write(gDesktop + "/record.sh",
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + gDesktop + "/opened.tmp' && mv '" + gDesktop + "/opened.tmp' '" +
            OpenedFile() + "'\n",
        0755);
  Write(data + "/applications/dorvane-test-recorder.desktop",
        "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + gDesktop +
            "/record.sh %u\nMimeType=inode/directory;text/plain;application/pdf;x-scheme-handler/https;\nNoDisplay=true\n");
  Write(config + "/mimeapps.list",
        "[Default Applications]\ninode/directory=dorvane-test-recorder.desktop\n"
        "text/plain=dorvane-test-recorder.desktop\napplication/pdf=dorvane-test-recorder.desktop\n"
        "x-scheme-handler/https=dorvane-test-recorder.desktop\n");
  g_setenv("XDG_DATA_HOME", data.c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
}
}  // namespace

const std::string& DesktopFolder() { return gDesktop; }
std::string OpenedFile() { return gDesktop + "/opened"; }

std::string ReadFile(const std::string& path) {
  gchar* text = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(path.c_str(), &text, &size, nullptr)) return "<missing>";
  std::string out(text, size);
  g_free(text);
  return out;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // A wake-up now and then, so a state reached without an event is seen too.
  const guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool reached = done();
  while (!reached && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    reached = done();
  }
  g_source_remove(tick);
  return reached;
}

}  // namespace dorvane::gtktest

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  dorvane::gtktest::MakeDesktop();
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run these tests through run-under-display.sh\n");
    return 1;
  }
  // English as written: the expected texts are the message IDs themselves.
  dorvane::InitTranslation(L"", L"en");
  const int result = RUN_ALL_TESTS();
  gchar* argvRm[] = {const_cast<gchar*>("rm"), const_cast<gchar*>("-rf"),
                     const_cast<gchar*>(dorvane::gtktest::DesktopFolder().c_str()), nullptr};
  (void)g_spawn_sync(nullptr, argvRm, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  return result;
}
