// The web engine's memory choices as a browser of it sees them: a single-site client keeps no
// pages for going back and lets WebKit release resources as soon as no page uses them.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/GObjectPtr.h"
#include "tests/unit/TempFolder.h"
#include "web/WebEngine.h"

namespace {

class WebEngineMemory : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    web::EngineIdentity identity;
    identity.programName = "webengine-test";
    engine = std::make_unique<web::WebEngine>(
        "WebEngine", identity, web::WebEngineFolders{root + "/data", root + "/cache", root + "/settings.ini"});
  }
  // The folder outlives the engine that writes in it.
  testsupport::TempFolder folder{"shuolan-webengine-XXXXXX"};
  const std::string root = folder.text();
  std::unique_ptr<web::WebEngine> engine;
};

TEST_F(WebEngineMemory, ContextKeepsAnHttpCacheOnDiskInItsCacheFolder) {
  EXPECT_EQ(webkit_web_context_get_cache_model(engine->context()), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(engine->context());
  EXPECT_STREQ(webkit_website_data_manager_get_base_cache_directory(data), (root + "/cache").c_str());
  EXPECT_FALSE(webkit_website_data_manager_is_ephemeral(data));
}

TEST_F(WebEngineMemory, ConfiguredViewKeepsNoPagesForGoingBack) {
  auto view = platform::adoptGObject(WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(engine->context())));
  WebKitSettings* settings = webkit_web_view_get_settings(view.get());
  ASSERT_TRUE(webkit_settings_get_enable_page_cache(settings)) << "WebKit's default changed: this test no longer "
                                                                  "shows that configure() turns the cache off";
  engine->configure(view.get());
  EXPECT_FALSE(webkit_settings_get_enable_page_cache(settings));
}

}  // namespace
