#include <string>

#include <gtest/gtest.h>

#include "asset/commonlib/maintenance/ExportStatements.h"

using Tessilon::IsExportScript;

namespace {

const char kExportDump[] =
    "/*M!999999\\- enable the sandbox mode */ \n"
    "-- MariaDB dump 10.19\n"
    "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
    "/*!40101 SET NAMES gbk */;\n"
    "DROP TABLE IF EXISTS `equip_main`;\n"
    "/*!40101 SET character_set_client = utf8 */;\n"
    "CREATE TABLE `equip_main` (\n  `id` int(11) NOT NULL,\n  `mc` varchar(40) DEFAULT NULL\n) ENGINE=InnoDB;\n"
    "LOCK TABLES `equip_main` WRITE;\n"
    "/*!40000 ALTER TABLE `equip_main` DISABLE KEYS */;\n"
    "INSERT INTO `equip_main` VALUES (1,'a;b\\' DROP DATABASE x; -- '),(2,'\\\\');\n"
    "/*!40000 ALTER TABLE `equip_main` ENABLE KEYS */;\n"
    "UNLOCK TABLES;\n"
    "# done\n";

}  // namespace

TEST(ExportStatements, TheDumpOfAnExportPasses)
{
    std::string refused;
    EXPECT_TRUE(IsExportScript(kExportDump, refused)) << refused;
}

TEST(ExportStatements, AnythingElseRefusesTheFile)
{
    struct Case {
        const char* script;
        const char* refused;
    };
    const Case cases[] = {
        {"DROP DATABASE viredo;", "DROP DATABASE viredo;"},
        {"GRANT ALL ON *.* TO x;", "GRANT ALL ON *.* TO x;"},
        {"USE other;", "USE other;"},
        {"INSERT INTO other.t VALUES (1);", "INSERT INTO other.t VALUES (1);"},
        {"/*!50003 CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET @a = 1 */;", "/*!50003 CREATE TRIGGER"},
        {"SELECT * FROM t INTO OUTFILE '/tmp/x';", "SELECT * FROM t INTO OUTFILE"},
        {"SET PASSWORD = 'x';", "SET PASSWORD"},
        {"SET @@GLOBAL.general_log = 1;", "SET @@GLOBAL"},
        {"SET @a = 1;\n\\! rm -rf /\n", "\\!"},
        {"INSERT INTO t VALUES (1);\nsystem ls\n", "system ls"},
        {"DELIMITER ;;\n", "DELIMITER"},
        {"LOAD DATA INFILE '/etc/passwd' INTO TABLE t;", "LOAD DATA"},
    };
    for (const Case& c : cases) {
        std::string refused;
        EXPECT_FALSE(IsExportScript(c.script, refused)) << c.script;
        EXPECT_EQ(refused.rfind(c.refused, 0), 0u) << c.script << " -> " << refused;
        EXPECT_LE(refused.size(), 60u * 4);
    }
}

TEST(ExportStatements, TruncatedAndFlippedDumpsNeverCrash)
{
    const std::string dump = kExportDump;
    std::string refused;
    for (std::size_t size = 0; size < dump.size(); ++size)
        static_cast<void>(IsExportScript(dump.substr(0, size), refused));
    for (std::size_t at = 0; at < dump.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = dump;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            static_cast<void>(IsExportScript(flipped, refused));
        }
    }
}
