#pragma once

// One series (values, a name, a colour, a symbol the caller keeps alive) and
// the series of one chart with its category labels. The collection owns
// copies of the data sets added to it; it cannot be copied, so no data set
// ever has two owners.

#include <memory>
#include <string>
#include <vector>

#include "charts/model/ChartTypes.h"
#include "charts/model/TavimorExport.h"

namespace ZelkorChart {

class IDataSymbol;

class TAVIMOR_API IDataSet {
public:
    virtual ~IDataSet();
    virtual std::vector<double> GetData() = 0;
    virtual int GetLength() = 0;
    virtual std::string GetName() = 0;
    virtual Color GetColor() = 0;
};

class TAVIMOR_API CDefaultDataSet : public IDataSet {
public:
    CDefaultDataSet(std::vector<double> values, std::string name, Color color, IDataSymbol* symbol)
        : m_values(std::move(values)), m_name(std::move(name)), m_color(color), m_symbol(symbol)
    {
    }
    // Values, name and colour through the source's interface, and its symbol;
    // a null source gives an empty set without symbol, colour -1.
    explicit CDefaultDataSet(CDefaultDataSet* source);

    std::vector<double> GetData() override { return m_values; }
    int GetLength() override { return static_cast<int>(m_values.size()); }
    std::string GetName() override { return m_name; }
    Color GetColor() override { return m_color; }

    void SetData(std::vector<double> values) { m_values = std::move(values); }
    void SetName(const std::string& name) { m_name = name; }
    void SetColor(Color color) { m_color = color; }
    void SetDataSymbol(IDataSymbol* symbol) { m_symbol = symbol; }
    IDataSymbol* GetDataSymbol() const { return m_symbol; }
    // The values without a copy, for drawing.
    const std::vector<double>& Values() const { return m_values; }

private:
    std::vector<double> m_values;
    std::string m_name;
    Color m_color = kDefaultColor;
    IDataSymbol* m_symbol = nullptr;
};

// Destroyed through its concrete type only.
class TAVIMOR_API IDataSets {
public:
    virtual int GetCount() = 0;
    virtual IDataSet* GetDataSet(int index) = 0;
    virtual std::vector<std::string> GetLabels() = 0;

protected:
    ~IDataSets() = default;
};

class TAVIMOR_API CDefaultDataSets : public IDataSets {
public:
    CDefaultDataSets() = default;
    explicit CDefaultDataSets(IDataSet* first) { AddDataSet(first); }
    virtual ~CDefaultDataSets();
    CDefaultDataSets(const CDefaultDataSets&) = delete;
    CDefaultDataSets& operator=(const CDefaultDataSets&) = delete;

    int GetCount() override { return static_cast<int>(m_dataSets.size()); }
    // Null when the index is negative or not below the count.
    IDataSet* GetDataSet(int index) override;
    std::vector<std::string> GetLabels() override { return m_labels; }

    // Appends a copy of the source, which must be a CDefaultDataSet (or
    // null: an empty set); the source stays the caller's.
    void AddDataSet(IDataSet* source);
    void SetLabels(std::vector<std::string> labels) { m_labels = std::move(labels); }
    // Deletes every data set and clears the labels.
    void DeleteAll();

private:
    std::vector<std::unique_ptr<CDefaultDataSet>> m_dataSets;
    std::vector<std::string> m_labels;
};

}  // namespace ZelkorChart
