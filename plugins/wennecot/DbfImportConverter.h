#pragma once

// The loader of the DBF import: the template's loader over plain dBASE files
// of one folder. A table name T of the mapping is the file T.dbf of that
// folder (found without regard to case); a source record's unit key is the
// field that the main-code row names. The mapping file may be one of several
// that ".referfilename" lists, chosen by the user.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugins/template/DataConverter.h"

namespace Wennecot {

class CDataConverter : public ZvTemplate::CDataConverter {
public:
    // Offers the names and gives the chosen one; false when cancelled.
    using Chooser = std::function<bool(const std::vector<std::string>& names, std::string& chosen)>;

    CDataConverter();
    ~CDataConverter() override;
    void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }

    struct PlainSource;

protected:
    bool ChooseMapping(std::string& mapping) override;
    int OpenSources(ZvTemplate::CTableMapping& table, SourceMap& sources, const std::string& sourceFolder,
                    std::string& failure) override;
    void CloseSources(SourceMap& sources) override;
    bool FirstSourceRecord(MnDatabase& table) override;
    bool NextSourceRecord(MnDatabase& table) override;
    std::string SourceKeyOf(MnDatabase& table) override;
    void PositionSource(MnDatabase& table, const std::string& sourceKey) override;

private:
    PlainSource* Plain(MnDatabase& table);

    Chooser m_chooser;
    std::map<MnDatabase*, std::unique_ptr<PlainSource>> m_plain;
};

}  // namespace Wennecot
