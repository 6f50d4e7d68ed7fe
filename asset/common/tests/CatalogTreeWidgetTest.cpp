// The catalogue pane over a catalogue file of a program folder of the
// test's own: the list of catalogues, catalogues without a builder and the
// listener list.

#include <stdlib.h>

#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "asset/common/AppManager.h"
#include "asset/common/CatalogTree.h"
#include "asset/commonlib/database/ui/NodeTreeCtrl.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"

namespace {

// The two counters are separate so that a test can tell a catalogue change from an item change.
struct CountingListener : COMMON::ICatalogListener {
    void OnItemChanged(IProperties*) override { ++items; }
    void OnCatalogChanged(IProperties*) override { ++catalogs; }
    int items = 0;
    int catalogs = 0;
};

TEST(CatalogTreeWidget, OffersTheFilesCatalogsAndKeepsTreesWithoutBuilder)
{
    ASSERT_NE(QApplication::instance(), nullptr);  // the program's environment made it
    ZkTest::TempDir home;
    ::setenv("QUARNE_HOME", home.path.c_str(), 1);
    std::filesystem::create_directories(home.path / "config");
    ZkTest::WriteFile(home / "config/equip.properties", "CatalogTree=config\\\\catalog.xml\r\n");
    // The escaped bytes are the GBK form of the name that the test later expects in UTF-8. The
    // entries cover a type one above the largest signed 32-bit number, no type at all and a
    // negative type. All three must still be listed.
    ZkTest::WriteFile(home / "config/catalog.xml",
                      "<?xml version=\"1.0\" encoding=\"gb2312\"?><Catalogs>"
                      "<Catalog Name=\"\xB0\xB4\xB5\xA5\xCE\xBB\" Type=\"2147483648\"/>"
                      "<Catalog Name=\"none\"/><Catalog Name=\"third\" Type=\"-1\"/></Catalogs>");
    // The environment variable and both files have to be in place first, because Init is given
    // only a bare file name.
    CAppManager::GetInstance()->Init("equip.properties", 0);
    // The pane is never handed this sink, so it has to exist before the pane to catch messages
    // from its construction.
    RecordingMessageSink messages;

    CCatalogTree pane;
    ASSERT_EQ(pane.GetCatalogList()->count(), 3);
    EXPECT_EQ(pane.GetCatalogList()->itemText(0).toStdString(), "按单位");
    EXPECT_EQ(pane.GetCatalogList()->objectName(), "133");
    EXPECT_EQ(pane.GetTreeCtrl()->GetWindow()->topLevelItemCount(), 0);

    CountingListener listener;
    pane.AddCatalogListener(&listener);
    pane.AddCatalogListener(&listener);
    pane.show();
    // Index 2 is the entry with type -1. One notification would lift the counter above 0, whether
    // or not the pane stores a listener twice.
    pane.GetCatalogList()->setCurrentIndex(2);
    EXPECT_EQ(listener.catalogs, 0) << "a catalogue without a builder sends nothing";
    pane.RemoveCatalogListener(&listener);
    EXPECT_TRUE(messages.Messages().empty());
    ::unsetenv("QUARNE_HOME");
}

}  // namespace
