/*
 * Loads the built plugin through QPluginLoader, checks what it tells Designer about the widget,
 * then lets it create one on a form.
 */
#include <QPluginLoader>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <gtest/gtest.h>

#include "settings/config_data.h"
#include "control/zelmap.h"
#include "base/files.h"
#include "support/qt_test_support.h"

using namespace orvanta;

// Designer loads the plugin and drops Tzelmap on a form: the control comes
// up in its designing mode, touching no file and opening no socket.
TEST(TzelmapDesignerPlugin, PutsTzelmapInDesignersWidgetBox) {
  test::ScopedDataDir data;
  // Only named, never created by the test, so its absence at the end shows that the control left
  // the disk alone.
  const std::string folder = data.path() + "never/";
  ::setenv("ORVANTA_DATA_DIR", folder.c_str(), 1);

  QPluginLoader loader(ORVANTA_DESIGNER_PLUGIN);
  // The cast gives null both when loading failed and when the object lacks the interface; the
  // loader's error text goes into the failure message.
  auto* plugin = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
  ASSERT_NE(plugin, nullptr) << loader.errorString().toStdString();
  EXPECT_EQ(plugin->name(), "orvanta::Tzelmap");
  EXPECT_EQ(plugin->group(), "Orvanta");
  EXPECT_EQ(plugin->includeFile(), "control/zelmap.h");
  EXPECT_FALSE(plugin->isContainer());
  EXPECT_TRUE(plugin->domXml().contains("displayname=\"Tzelmap\""));
  EXPECT_TRUE(plugin->domXml().contains("class=\"orvanta::Tzelmap\""));
  const QList<QSize> sizes = plugin->icon().availableSizes();
  ASSERT_EQ(sizes.size(), 1);
  EXPECT_EQ(sizes[0], QSize(16, 15));

  QWidget form;
  auto* map = qobject_cast<Tzelmap*>(plugin->createWidget(&form));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->parentWidget(), &form);
  EXPECT_TRUE(map->designing());
  EXPECT_EQ(map->MessagesCenter(), nullptr);
  EXPECT_FALSE(map->SessionLogActive());
  EXPECT_GE(map->width(), 600);
  EXPECT_GE(map->height(), 480);
  // Deleted before the folder check so that the destructor is covered too. Deleting a child also
  // takes it off the form, which therefore does not delete it again.
  delete map;
  EXPECT_FALSE(directoryExists(folder));
}
