/*
 * Checks which SQL scripts IsExportScript accepts as the dump of an export and which it refuses.
 * Each call passes the script, whether the client character set is GBK at the start, and a string
 * that receives the beginning of the refused statement. One complete dump has to pass, while
 * tables of other scripts have to fail at a given statement. Several cases turn on where a
 * statement ends, which depends on quotes, backslashes, comments and the character set in force.
 * The last test damages the same dump and only asks that the check returns.
 */
#include <string>

#include <gtest/gtest.h>

#include "asset/commonlib/maintenance/ExportStatements.h"

using Tessilon::IsExportScript;

namespace {

// What the dump tool writes for the tables of an export (its SET lines as
// mariadb-dump writes them).
const char kExportDump[] =
    "/*M!999999\\- enable the sandbox mode */ \n"
    "-- MariaDB dump 10.19\n"
    "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
    "/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;\n"
    "/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;\n"
    "/*!40101 SET NAMES gbk */;\n"
    "/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;\n"
    "/*!40103 SET TIME_ZONE='+00:00' */;\n"
    "/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;\n"
    "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;\n"
    "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
    "/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;\n"
    "DROP TABLE IF EXISTS `equip_main`;\n"
    "/*!40101 SET @saved_cs_client     = @@character_set_client */;\n"
    "/*!40101 SET character_set_client = utf8mb4 */;\n"
    "CREATE TABLE `equip_main` (\n  `id` int(11) NOT NULL,\n  `mc` varchar(40) DEFAULT NULL,\n"
    "  `jz` decimal(10,2) DEFAULT 12.50\n) ENGINE=InnoDB;\n"
    "/*!40101 SET character_set_client = @saved_cs_client */;\n"
    "LOCK TABLES `equip_main` WRITE;\n"
    "/*!40000 ALTER TABLE `equip_main` DISABLE KEYS */;\n"
    "INSERT INTO `equip_main` VALUES (1,'a;b\\' DROP DATABASE x; -- ',1.50),(2,'\\\\',-0.5);\n"
    "/*!40000 ALTER TABLE `equip_main` ENABLE KEYS */;\n"
    "UNLOCK TABLES;\n"
    "/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;\n"
    "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"
    "/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;\n"
    "/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;\n"
    "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n"
    "/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;\n"
    "/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;\n"
    "/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;\n"
    "# done\n";

}  // namespace

TEST(ExportStatements, TheDumpOfAnExportPasses)
{
    // The dump is plain ASCII, so the starting character set must not change the verdict. Its
    // INSERT holds a semicolon, an escaped quote and DROP DATABASE inside one string, which must
    // not be taken for a statement of its own.
    for (bool gbk : {false, true}) {
        std::string refused;
        EXPECT_TRUE(IsExportScript(kExportDump, gbk, refused)) << refused;
    }
}

TEST(ExportStatements, AnythingElseRefusesTheFile)
{
    // The second text is only the beginning of what is reported. Where a script has several
    // statements, it also tells which of them has to be refused.
    struct Case {
        const char* script;
        const char* refused;
    };
    // In the last case the server takes "--" and the control character as a comment up to the line
    // end, so the semicolon on the next line ends the INSERT and DROP is a statement. A reader
    // that missed the comment would open a string at its quote, close it at the final quote and
    // never see the DROP.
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
        // Reading another database into a table of the file.
        {"INSERT INTO t SELECT * FROM viredo.users;", "INSERT INTO t SELECT"},
        {"INSERT INTO t VALUES ((SELECT MAX(pw) FROM `viredo` . `users`));", "INSERT INTO t VALUES"},
        {"CREATE TABLE t AS SELECT * FROM viredo.users;", "CREATE TABLE t AS"},
        {"CREATE TABLE t LIKE `viredo`.`users`;", "CREATE TABLE t LIKE"},
        {"SET @a = (SELECT pw FROM viredo.users);", "SET @a = (SELECT"},
        // Variables the dump tool does not write, and values it does not.
        {"SET autocommit = 0;", "SET autocommit"},
        {"SET SESSION sql_log_bin = 0;", "SET SESSION sql_log_bin"},
        {"SET @a = SLEEP(5);", "SET @a = SLEEP"},
        {"SET CHARACTER SET gbk;", "SET CHARACTER SET"},
        // What the server reads otherwise: a comment of a later server,
        // and "--" before a control character, a comment to the server.
        {"/*!999999 SET NAMES latin1 */;", "/*!999999"},
        {"INSERT INTO t VALUES (1) --\x01 '\n; DROP TABLE canary; -- '\n", "DROP TABLE canary;"},
    };
    for (const Case& c : cases) {
        std::string refused;
        EXPECT_FALSE(IsExportScript(c.script, false, refused)) << c.script;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(refused.rfind(c.refused, 0), 0u) << c.script << " -> " << refused;
        EXPECT_LE(refused.size(), 60u * 4);
    }
}

// A file that makes the server read its statements otherwise than the
// check: the hostile INSERT after each is one statement to a backslash
// that escapes and an INSERT plus a DROP to one that does not.
TEST(ExportStatements, SettingsThatChangeHowStatementsSplitAreRefused)
{
    const std::string hostile = "INSERT INTO danwei (name) VALUES ('\\'); DROP TABLE viredo.canary; -- ');\n";
    // A mode or character set is refused when given directly, as DEFAULT, or through a user
    // variable that does not hold the session's own saved value. User variable names ignore case,
    // so @old_sql_mode in the INSERT overwrites the saved @OLD_SQL_MODE. The plain save and
    // restore in the export dump passes.
    const char* const refusedSets[] = {
        "SET sql_mode='NO_BACKSLASH_ESCAPES';",
        "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ANSI_QUOTES';",
        "SET @@sql_mode := 'ansi';",
        "SET @@session.sql_mode = 'ORACLE';",
        "/*!40101 SET SQL_MODE=_latin1'NO_BACKSLASH_ESCAPES' */;",
        "SET sql_mode = DEFAULT;",
        "SET sql_mode = 2097152;",
        "SET @OLD_SQL_MODE='NO_BACKSLASH_ESCAPES';\nSET SQL_MODE=@OLD_SQL_MODE;",
        "SET @OLD_SQL_MODE=@@GLOBAL.SQL_MODE;\nSET SQL_MODE=@OLD_SQL_MODE;",
        "SET @OLD_SQL_MODE=@@SQL_MODE;\nINSERT INTO t VALUES (@old_sql_mode := 'NO_BACKSLASH_ESCAPES');\n"
        "SET SQL_MODE=@OLD_SQL_MODE;",
        "SET NAMES big5;",
        "SET character_set_client = sjis;",
        "SET NAMES DEFAULT;",
        "SET @saved_cs_client = 'big5';\nSET character_set_client = @saved_cs_client;",
    };
    for (const char* set : refusedSets) {
        const std::string script = std::string(set) + "\n" + hostile;
        std::string refused;
        EXPECT_FALSE(IsExportScript(script, false, refused)) << script;
        // The refusal has to name a SET, bare or in a version comment, and not the INSERT that
        // follows it.
        EXPECT_EQ(refused.rfind("SET", 0) == 0 || refused.rfind("/*!40101 SET", 0) == 0, true) << set << " -> " << refused;
    }
    // GBK's trail byte 0x5C is a backslash to a single-byte client
    // character set and part of a character to GBK: the check follows the
    // character set the file sets, restores included, and sees the DROP.
    const std::string pair = "INSERT INTO t VALUES ('\xB5\\'); DROP TABLE canary; -- ');\n";
    // The reverse of the above: with 5C as an escape the string ends at the quote after the comma,
    // and DROP is a statement. In GBK that quote opens a second string, which swallows the DROP.
    const std::string swapped = "INSERT INTO t VALUES ('\xB5\\', '); DROP TABLE canary; -- ');\n";
    struct Case {
        bool gbk;
        std::string script;
    };
    // Each starting flag or intermediate SET disagrees with the set in force at the INSERT. The
    // third goes from GBK to latin1 and back through the saved variable; if the restore were not
    // followed, the DROP would stay hidden.
    const Case cases[] = {
        {false, "SET NAMES gbk;\n" + pair},
        {true, "SET character_set_client = utf8mb4;\n" + swapped},
        {true, "SET @saved_cs_client = @@character_set_client;\nSET character_set_client = latin1;\n"
               "SET character_set_client = @saved_cs_client;\n" + pair},
    };
    for (const Case& c : cases) {
        std::string refused;
        EXPECT_FALSE(IsExportScript(c.script, c.gbk, refused)) << c.script;
        // The exact text shows that the SET lines and the INSERT passed and that the split came
        // right before DROP.
        EXPECT_EQ(refused, "DROP TABLE canary;") << c.script;
    }
}

TEST(ExportStatements, TruncatedAndFlippedDumpsNeverCrash)
{
    const std::string dump = kExportDump;
    std::string refused;
    // The verdict is not checked, since a cut between two statements can leave an acceptable
    // script. The cuts also end inside strings, comments and names.
    for (std::size_t size = 0; size < dump.size(); ++size)
        static_cast<void>(IsExportScript(dump.substr(0, size), true, refused));
    for (std::size_t at = 0; at < dump.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = dump;
            // Flipping bit 7 turns ASCII into bytes that can start a GBK character. The final
            // newline, 0A, becomes 8A, a lead byte with nothing after it.
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            static_cast<void>(IsExportScript(flipped, true, refused));
        }
    }
}
