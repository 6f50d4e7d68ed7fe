// The settings of the code-dictionary sum, made on first use.

#include "client/document/QuorbinDoc.h"
#include "common/config/Config.h"

Config& CQuorbinDoc::GetCodeDictSumConfig()
{
    if (!m_pCodeDictSumConfig)
        m_pCodeDictSumConfig = std::make_unique<Config>();
    return *m_pCodeDictSumConfig;
}
