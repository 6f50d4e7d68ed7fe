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
    CDataConverter();
    ~CDataConverter() override;

    struct PlainSource;

protected:
    int OpenSources(ZvTemplate::CTableMapping& table, SourceMap& sources, const std::string& sourceFolder,
                    std::string& failure) override;
    void CloseSources(SourceMap& sources) override;
    bool FirstSourceRecord(MnDatabase& table) override;
    bool NextSourceRecord(MnDatabase& table) override;
    std::string SourceKeyOf(MnDatabase& table) override;
    void PositionSource(MnDatabase& table, const std::string& sourceKey) override;

private:
    PlainSource* Plain(MnDatabase& table);

    std::map<MnDatabase*, std::unique_ptr<PlainSource>> m_plain;
};

}  // namespace Wennecot
