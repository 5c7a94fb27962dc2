// The windows inside a running application object: titles, and what closing them ends. Each test
// runs the application's loop to its end, as the program does; only then does the toolkit give the
// application object up, so that the next test can make its own.
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "GtkSupport.h"
#include "WindowsSupport.h"
#include "app/ProductFromBuild.h"
#include "ui/Application.h"

namespace {

using namespace testsupport;

class InApplication : public testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<ui::Application>("example.shuolan.UnitTest");
    try {
      app->initialize();
    } catch (const Glib::Error& e) {
      FAIL() << "the application could not start: " << e.what();
    }
    app->setTitle(app::product().title);
    launcher = &app->createForm<windows::LauncherWindow>(app::product());
  }
  void TearDown() override { app.reset(); }

  // Runs the application with `scenario` started from inside its loop; returns once the
  // application has been terminated (by the scenario, or after 20 s as a failure).
  void run(const std::function<void()>& scenario) {
    Glib::signal_idle().connect_once(scenario);
    auto watchdog = Glib::signal_timeout().connect(
        [this] {
          ADD_FAILURE() << "the application was still running after 20 s";
          app->terminate();
          return false;
        },
        20000);
    app->run();
    watchdog.disconnect();
  }

  windows::MainWindow& openMainWindow() {
    launcher->component<skin::SkinButton>("suiButton1").click();
    launcher->handOver();
    return *mainWindow();
  }

  windows::MainWindow* mainWindow() { return dynamic_cast<windows::MainWindow*>(launcher->mainWindow()); }

  std::unique_ptr<ui::Application> app;
  windows::LauncherWindow* launcher = nullptr;
};

// Answers the close question with the button labelled `press` once it is asked.
sigc::connection answer(const std::string& press, bool& asked) {
  return Glib::signal_timeout().connect(
      [press, &asked] {
        const auto boxes = toplevelsOf<Gtk::MessageDialog>();
        if (boxes.empty() || !boxes.front()->get_mapped()) return true;
        asked = true;
        for (auto* button : buttonsOf(*boxes.front()))
          if (button->get_label() == press) {
            button->clicked();
            return false;
          }
        ADD_FAILURE() << "no button " << press;
        boxes.front()->response(Gtk::RESPONSE_DELETE_EVENT);
        return false;
      },
      20);
}

TEST_F(InApplication, RunShowsTheLauncherAsTheMainForm) {
  EXPECT_EQ(ui::Application::current(), app.get());
  EXPECT_EQ(app->mainForm(), launcher);
  EXPECT_FALSE(launcher->visible());
  EXPECT_THROW(ui::Application("example.shuolan.Second"), std::logic_error);
  EXPECT_EQ(ui::Application::current(), app.get());
  run([&] {
    EXPECT_TRUE(launcher->visible());
    app->terminate();
  });
  EXPECT_TRUE(app->terminated());
}

TEST_F(InApplication, EveryWindowCarriesTheApplicationTitle) {
  run([&] {
    EXPECT_EQ(launcher->window().get_title(), "朔岚微信营销软件");
    launcher->component<skin::SkinButton>("suiButton1").click();
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(mainWindow()->window().get_title(), "朔岚微信营销软件");
    app->setTitle("renamed");  // reaches the windows made before it, shown or not yet shown
    EXPECT_EQ(launcher->window().get_title(), "renamed");
    EXPECT_EQ(mainWindow()->window().get_title(), "renamed");
    launcher->handOver();
    EXPECT_EQ(mainWindow()->window().get_title(), "renamed");
    app->terminate();
  });
}

TEST_F(InApplication, ClosingTheLauncherEndsTheApplication) {
  run([&] { launcher->window().close(); });  // the window manager's close request
  EXPECT_TRUE(app->terminated());
}

TEST_F(InApplication, AnsweringYesWhenClosingTheMainWindowEndsTheApplication) {
  bool asked = false;
  windows::MainWindow* main = nullptr;
  run([&] {
    main = &openMainWindow();
    answer("是(_Y)", asked);
    main->window().close();
  });
  EXPECT_TRUE(asked);
  EXPECT_TRUE(app->terminated());
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(main->visible());
}

TEST_F(InApplication, AnsweringNoWhenClosingTheMainWindowKeepsEverythingRunning) {
  bool asked = false;
  run([&] {
    windows::MainWindow& main = openMainWindow();
    answer("否(_N)", asked);
    main.close();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(app->terminated());
    EXPECT_TRUE(main.visible());
    app->terminate();
  });
}

// The tray's "退出" closes the window the user works in: the launcher before the hand-over (which
// ends the program), the main window after it (which asks first).
TEST_F(InApplication, QuittingFromTheTrayClosesTheLauncherOrAsksInTheMainWindow) {
  bool asked = false;
  run([&] {
    launcher->component<skin::SkinButton>("suiButton1").click();  // chosen, not yet handed over
    launcher->quit();
  });
  EXPECT_TRUE(app->terminated());
  EXPECT_FALSE(asked);
}

TEST_F(InApplication, QuittingFromTheTrayAfterTheHandOverAsksTheExitQuestion) {
  bool asked = false;
  run([&] {
    windows::MainWindow& main = openMainWindow();
    answer("否(_N)", asked);
    launcher->quit();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(app->terminated());
    EXPECT_TRUE(main.visible());
    app->terminate();
  });
}

// The tray's menu stays open to the user while the exit question is up: choosing "退出" again
// asks no second question over the first.
TEST_F(InApplication, QuittingFromTheTrayWhileTheQuestionIsOpenAsksNoSecondOne) {
  bool askedAgain = false;
  run([&] {
    openMainWindow();
    Glib::signal_timeout().connect(
        [&] {
          const auto boxes = toplevelsOf<Gtk::MessageDialog>();
          if (boxes.empty() || !boxes.front()->get_mapped()) return true;
          Gtk::MessageDialog* first = boxes.front();
          // Should a second question come, it is answered, so that the test ends.
          auto second = Glib::signal_timeout().connect(
              [&] {
                for (auto* box : toplevelsOf<Gtk::MessageDialog>())
                  if (box != first) {
                    askedAgain = true;
                    box->response(Gtk::RESPONSE_NO);
                  }
                return true;
              },
              20);
          launcher->quit();
          second.disconnect();
          first->response(Gtk::RESPONSE_NO);
          return false;
        },
        20);
    launcher->quit();
    EXPECT_FALSE(app->terminated());
    app->terminate();
  });
  EXPECT_FALSE(askedAgain);
}

}  // namespace
