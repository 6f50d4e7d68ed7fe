#pragma once

// The catalogue pane of the asset modules: a drop-down list of the
// catalogues named in the category's catalogue file (key "CatalogTree")
// over the node tree of the chosen catalogue. Choosing a node turns it into
// query conditions ("Include", "Equal") and tells the listeners, which
// narrow their record lists with them. Rebuilding the tree tells nobody of
// the selections the tree makes meanwhile.

#include <list>
#include <memory>

#include <QWidget>

#include "asset/common/CorvasseExport.h"

class IProperties;
class QComboBox;

namespace Tessilon {
class Catalog;
class CatalogTreeBuilder;
class CNodeTreeCtrl;
}  // namespace Tessilon

namespace COMMON {

class CORVASSE_API ICatalogListener {
public:
    ICatalogListener() = default;
    ICatalogListener(const ICatalogListener&) = default;
    ICatalogListener& operator=(const ICatalogListener&) = default;
    virtual ~ICatalogListener();
    // Never sent by the catalogue pane.
    virtual void OnItemChanging(IProperties*) {}
    virtual void OnItemChanged(IProperties* conditions) = 0;
    virtual void OnCatalogChanged(IProperties* settings) = 0;
};

}  // namespace COMMON

class CORVASSE_API CCatalogTree : public QWidget {
public:
    static constexpr unsigned ID_CATALOG_LIST = 133;
    static constexpr unsigned ID_TREE = 132;

    // Reads the catalogue file; the first catalogue's tree is built, and
    // announced to the listeners, when the pane is first shown.
    explicit CCatalogTree(QWidget* parent = nullptr);
    ~CCatalogTree() override;

    // A listener registered already moves to the end.
    void AddCatalogListener(COMMON::ICatalogListener* listener);
    void RemoveCatalogListener(COMMON::ICatalogListener* listener);
    void ClearEventListener() { m_listeners.clear(); }
    Tessilon::CNodeTreeCtrl* GetTreeCtrl() const { return m_pTree.get(); }
    QComboBox* GetCatalogList() const { return m_pList; }

protected:
    void FireOnItemChanged(IProperties* settings);
    void FireCatalogChanged(IProperties* settings);
    void ReadCatalogs(const std::string& path);
    void OnCatalogSelChange();
    void OnItemSelChanged();
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Tessilon::Catalog* SelectedCatalog() const;

    bool m_bFilling = false;
    bool m_bStarted = false;  // the first catalogue was chosen
    std::list<COMMON::ICatalogListener*> m_listeners;
    QComboBox* m_pList = nullptr;
    Tessilon::CatalogTreeBuilder* m_pBuilder = nullptr;  // the registry's
    std::unique_ptr<Tessilon::Catalog> m_pRoot;
    std::unique_ptr<Tessilon::CNodeTreeCtrl> m_pTree;
};
