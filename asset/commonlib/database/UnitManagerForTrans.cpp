/*
 * Reads and writes the one `danwei` row with istop = 1 and converts its code between the stored
 * form and the form of the upper hierarchy. GetTopUnitCode rests on IsHaveTopUnit for reading.
 * AddTopUnit and ReplaceTopUnit both store through InsertTopUnit, which lets database exceptions
 * out, so they run it inside Authority::Guarded. The reads catch those exceptions themselves and
 * answer false or 0.
 */
#include "asset/commonlib/database/UnitManagerForTrans.h"

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/SqlTransaction.h"
#include "asset/commonlib/database/ui/DlgSetUseUnit.h"

namespace {

mysqlpp::Connection* TopUnitConnection()
{
    return MysqlppConnectionManager::GetInstance()->GetConnection();
}

std::string TopUnitTrimZeros(std::string code)
{
    // "0300000000" becomes "03". A code of zeros alone finds no last digit and becomes empty.
    const std::size_t end = code.find_last_not_of('0');
    code.erase(end == std::string::npos ? 0 : end + 1);
    return code;
}

}  // namespace

std::unique_ptr<CUnitManagerForTrans> CUnitManagerForTrans::_instance;

CUnitManagerForTrans::CUnitManagerForTrans() = default;
CUnitManagerForTrans::~CUnitManagerForTrans() = default;

CUnitManagerForTrans* CUnitManagerForTrans::GetInstance()
{
    if (!_instance)
        _instance.reset(new CUnitManagerForTrans());
    // _instance keeps ownership: callers must not delete the pointer.
    return _instance.get();
}

bool CUnitManagerForTrans::IsHaveTopUnit(int& id, std::string& code, bool& noSuperior, std::string& superiorCode,
                                         std::string& name, std::string& nature)
{
    try {
        const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(
            TopUnitConnection(), "Select id,bm,parentCODE,name,XZ from danwei where istop = 1");
        // The size check covers row[4], the last field read below.
        if (rows.num_rows() == 0 || rows[0].size() < 5)
            return false;
        const mysqlpp::Row& row = rows[0];
        // An id that is no number reads as its leading digits: the top unit
        // is still the top unit.
        id = Tessilon::SqlLeadingInt(row[0]);
        code = TopUnitTrimZeros(Tessilon::SqlFieldText(row[1]));
        // Codes go in pairs of digits, and trimming can cut into the last pair: "1000000000" is
        // trimmed to "1" and has to come back as "10".
        if (code.size() % 2 != 0)
            code += '0';
        superiorCode = Tessilon::SqlFieldText(row[2]);
        name = Tessilon::SqlFieldText(row[3]);
        nature = Tessilon::SqlFieldText(row[4]);
        noSuperior = superiorCode == "99";
        return true;
    } catch (const mysqlpp::Exception&) {
        return false;
    }
}

std::string CUnitManagerForTrans::GetTopUnitCode()
{
    int id = 0;
    bool noSuperior = false;
    std::string code, superior, name, nature;
    if (!IsHaveTopUnit(id, code, noSuperior, superior, name, nature))
        return {};
    // "99" only marks the absence of a superior, so it must not be put in front of the code.
    return noSuperior ? code : superior + code;
}

void CUnitManagerForTrans::InsertTopUnit(std::string code, const std::string& name, const std::string& nature)
{
    std::string superior;
    // After trimming, more than two characters mean that a superior's pair leads the code. "1210"
    // is trimmed to "121" and split into "12" and "1"; the padding below makes the latter
    // "1000000000", which restores the lost zero. "1200" is trimmed to "12" and has no superior.
    code = TopUnitTrimZeros(code);
    if (code.size() > 2) {
        superior = code.substr(0, 2);
        code = code.substr(2);
    }
    if (code.size() < 10)
        code.append(10 - code.size(), '0');
    if (superior.empty())
        superior = "99";
    mysqlpp::Connection* connection = TopUnitConnection();
    auto text = [connection](const std::string& value) { return Tessilon::SqlTextLiteral(connection, value); };
    // bjbm takes the first pair of the unit's own code, after the superior is split off: "03" for
    // "1203". The padding ensures that the pair exists.
    Tessilon::SqlExec(connection, "insert into danwei (name, bm, sjid, bjbm, xz, istop, parentCODE) values (" +
                                      text(name) + ", " + text(code) + ", '', " + text(code.substr(0, 2)) + ", " +
                                      text(nature) + ", 1, " + text(superior) + ")");
}

bool CUnitManagerForTrans::AddTopUnit(std::string code, std::string name, std::string nature)
{
    return Authority::Guarded([&] { InsertTopUnit(code, name, nature); });
}

bool CUnitManagerForTrans::DeleteTopUnit()
{
    try {
        Tessilon::SqlExec(TopUnitConnection(), "delete from danwei where istop = 1");
    } catch (const mysqlpp::Exception&) {
    }
    return false;
}

bool CUnitManagerForTrans::ReplaceTopUnit(const std::string& code, const std::string& name,
                                          const std::string& nature)
{
    return Authority::Guarded([&] {
        mysqlpp::Connection* connection = TopUnitConnection();
        // InsertTopUnit fetches the connection for itself, so it must get the one this transaction
        // runs on. Commit comes last: an exception from the delete or the insert leaves the block
        // before it.
        Tessilon::SqlTransaction transaction(connection);
        Tessilon::SqlExec(connection, "delete from danwei where istop = 1");
        InsertTopUnit(code, name, nature);
        transaction.Commit();
    });
}

int CUnitManagerForTrans::GetUnitCount()
{
    try {
        // Fetches all rows to count them, the top unit's included. A result of 0 can mean an empty
        // table as well as a failed read.
        return static_cast<int>(Tessilon::SqlStore(TopUnitConnection(), "Select * from danwei").num_rows());
    } catch (const mysqlpp::Exception&) {
        return 0;
    }
}

void CUnitManagerForTrans::ShowAddUnitDlg()
{
    Tessilon::CDlgSetUseUnit dialog(nullptr);
    dialog.DoModal();
}
