#pragma once

// A task folder shaped like the demo's, written with the task library's own
// writers: the cover FM keyed by DWDM (text 5) and BBLX (text 1) with DWMC;
// T01 whose 资产合计 期末数 is logical row 4, column 2; the float table T03
// whose template row (logical 1) holds 姓名, 性别, 月工资; the units 100009,
// 110000, 120000 and 130000 with data in two periods of a monthly task: the
// one the task opens on and January of the year before.

#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/TestSupport.h"

class CTaskTime;

namespace QueryTest {

struct Staff {
    const char* name;
    const char* sex;
    double salary;
};

struct UnitData {
    const char* code;
    const char* name;
    double total;   // T01 资产合计 期末数 of the current period
    std::vector<Staff> staff;  // T03 float rows of the current period
};

// The four units, in key order.
const std::vector<UnitData>& Units();
// The code of generated unit i (from 0).
std::string ExtraUnitCode(int i);

class QueryTaskFolder {
public:
    // Writes the task folder; ok() tells whether every file was written.
    // extraUnits more units "200000", "200010", ... (no staff, totals i mod
    // 1000) follow the four, for the benchmark.
    explicit QueryTaskFolder(int extraUnits = 0);
    ~QueryTaskFolder();

    bool ok() const { return m_bOk; }
    const std::string& error() const { return m_strError; }
    std::string TaskPath() const { return dir / "demo.kvt"; }
    std::string Folder() const { return dir.path.string(); }
    static constexpr const char* DB_NAME = "DB";

    // The period the task opens on, and the other one (its totals are the
    // current ones plus 1000).
    std::unique_ptr<CTaskTime> CurrentPeriod() const;
    std::unique_ptr<CTaskTime> OtherPeriod() const;

    ZkTest::TempDir dir;

private:
    bool Write();
    bool Fail(const std::string& text);

    int m_nExtraUnits;
    bool m_bOk = false;
    std::string m_strError;
};

} // namespace QueryTest
