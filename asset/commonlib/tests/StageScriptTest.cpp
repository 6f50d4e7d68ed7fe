/*
 * Checks which SQL scripts may run against a stage database: those that stay inside their own
 * database pass, and those that could reach another are refused. Both tests hand the script text
 * to IsStageScript with the same list of database names. No server is involved, so the decision
 * rests on the text alone.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset/commonlib/maintenance/StageScript.h"

using Tessilon::IsStageScript;

namespace {

// Naming one of these as a database in a statement is what gets a script refused; inside a quoted
// value the same name is harmless.
const std::vector<std::string> kStageDatabases{"viredo", "other"};

}  // namespace

TEST(StageScript, ScriptsOfTheirOwnDatabasePass)
{
    // The INSERT carries viredo.equip_a and USE other inside a string, which must not count as
    // statements. In the second script a.id and e.* have a dot after an alias, which must not be
    // taken for a database name.
    const char* const scripts[] = {
        // A backup of this system, as the dump tool writes it.
        "/*M!999999\\- enable the sandbox mode */ \n"
        "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
        "/*!40101 SET NAMES utf8mb4 */;\n"
        "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
        "DROP TABLE IF EXISTS `equip_a`;\n"
        "/*!40101 SET @saved_cs_client     = @@character_set_client */;\n"
        "/*!40101 SET character_set_client = utf8mb4 */;\n"
        "CREATE TABLE `equip_a` (`id` int(11) NOT NULL, `jz` decimal(10,2) DEFAULT 1.50) ENGINE=InnoDB;\n"
        "/*!40101 SET character_set_client = @saved_cs_client */;\n"
        "INSERT INTO `equip_a` VALUES (1,'viredo.equip_a; USE other;');\n"
        "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"
        "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n",
        // An initialisation of its own, tables and aliases named by them.
        "SET autocommit = 0;\nSET @n = (SELECT COUNT(*) FROM equip_a);\nSET SESSION TRANSACTION ISOLATION LEVEL "
        "READ COMMITTED;\nUPDATE equip_a a JOIN equip_b b ON a.id = b.id SET a.mc = b.mc;\nSELECT e.* FROM "
        "equip_a e;\nCOMMIT;\n",
    };
    for (const char* script : scripts) {
        std::string refused;
        EXPECT_TRUE(IsStageScript(script, false, kStageDatabases, refused)) << refused;
    }
}

TEST(StageScript, StatementsThatLeaveTheDatabaseRefuseTheScript)
{
    struct Case {
        const char* script;
        const char* refused;
    };
    // Covers direct and qualified names, quoting, letter case and blanks around the dot,
    // executable comments, client commands that need no semicolon, and SQL put together at run
    // time. Settings that change how quotes or characters are read are refused as well, since the
    // rest of the script could then mean something else.
    const Case cases[] = {
        {"CREATE TABLE t (a INT);\nUSE viredo;\nDROP TABLE equip_a;", "USE viredo;"},
        {"use other\nDROP TABLE equip_a;", "use other"},
        {"/*!40000 USE `viredo` */;", "/*!40000 USE"},
        {"INSERT INTO viredo.equip_a VALUES (1);", "INSERT INTO viredo.equip_a"},
        {"DROP TABLE IF EXISTS `VIREDO` . `equip_a`;", "DROP TABLE IF EXISTS `VIREDO`"},
        {"INSERT INTO t SELECT * FROM other.t;", "INSERT INTO t SELECT"},
        {"UPDATE viredo.equip_a a SET a.mc = 'x';", "UPDATE viredo.equip_a"},
        {"CREATE DATABASE IF NOT EXISTS viredo;", "CREATE DATABASE"},
        {"DROP SCHEMA other;", "DROP SCHEMA"},
        {"connect viredo\n", "connect viredo"},
        {"\\u viredo\n", "\\u"},
        {"source /tmp/other.sql\n", "source /tmp/other.sql"},
        {"DELIMITER $$\nUSE viredo$$\n", "DELIMITER $$"},
        {"EXECUTE IMMEDIATE CONCAT('USE vir', 'edo');", "EXECUTE IMMEDIATE"},
        {"PREPARE s FROM 'DROP TABLE viredo.equip_a';", "PREPARE s"},
        // A backslash that stops escaping would hide the statement after.
        {"SET sql_mode = 'NO_BACKSLASH_ESCAPES';\nINSERT INTO t VALUES ('\\'); USE viredo; -- ');",
         "SET sql_mode = 'NO_BACKSLASH_ESCAPES';"},
        {"SET NAMES sjis;", "SET NAMES sjis;"},
    };
    for (const Case& c : cases) {
        std::string refused;
        EXPECT_FALSE(IsStageScript(c.script, false, kStageDatabases, refused)) << c.script;
        // Only the start of the reported text is compared, so it must begin with the offending
        // statement and not with the harmless one before it, as in the first case, where CREATE
        // TABLE passes and USE viredo is named.
        EXPECT_EQ(refused.rfind(c.refused, 0), 0u) << c.script << " -> " << refused;
    }
}
