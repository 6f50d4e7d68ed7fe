/*
 * Adds a checkable menu entry that shows or hides a catalogue tree beside the card, and turns the
 * tree's events into calls of Narrow. The listener object belongs to the card and makes the tree
 * on first use; both are children of the card, so either may be destroyed first.
 */
#include "asset/host/CatalogPane.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "asset/common/CatalogTree.h"
#include "asset/host/CardWindow.h"
#include "asset/host/HostMenuBar.h"
#include "table/Properties.h"

namespace {

// Owned by the card; makes the pane when it is first shown.
class CCardCatalog : public QObject, public COMMON::ICatalogListener {
public:
    explicit CCardCatalog(CCardWindow& card) : QObject(&card), m_card(card) {}
    ~CCardCatalog() override
    {
        // The pane may outlive this listener while the card's children go.
        if (m_pPane)
            m_pPane->RemoveCatalogListener(this);
    }
    CCardCatalog(const CCardCatalog&) = delete;
    CCardCatalog& operator=(const CCardCatalog&) = delete;

    // Hiding before the first showing makes nothing. Later hiding keeps the pane and its listener,
    // and the card stays narrowed.
    void Show(bool shown)
    {
        if (shown && !m_pPane) {
            m_pPane = new CCatalogTree(&m_card);
            m_pPane->setObjectName(QStringLiteral("设备目录"));
            m_pPane->setMinimumWidth(200);
            m_pPane->AddCatalogListener(this);
            m_card.AddLeftPane(m_pPane);
        }
        if (m_pPane)
            m_pPane->setVisible(shown);
    }

    // "Equal" is read only when "Include" is empty. With neither, or with null conditions, the
    // condition stays empty and lifts the narrowing.
    void OnItemChanged(IProperties* conditions) override
    {
        std::string condition = conditions ? conditions->GetString("Include", "") : std::string();
        if (condition.empty() && conditions)
            condition = conditions->GetString("Equal", "");
        static_cast<void>(m_card.Narrow(condition));
    }
    void OnCatalogChanged(IProperties*) override { static_cast<void>(m_card.Narrow("")); }

private:
    CCardWindow& m_card;
    // Becomes null by itself when the pane is deleted first, which the destructor relies on.
    QPointer<CCatalogTree> m_pPane;
};

}  // namespace

namespace AssetHost {

void InstallCatalogPane(CCardWindow& card)
{
    auto* catalog = new CCardCatalog(card);
    QAction* action = WindowMenu(&card, "工具")->addAction(QString::fromUtf8("设备目录"));
    action->setObjectName(QString::fromUtf8("设备目录"));
    action->setCheckable(true);
    card.addAction(action);
    // With the catalog as context object, Qt drops this connection when the catalog is destroyed,
    // so the captured pointer is not used afterwards.
    QObject::connect(action, &QAction::toggled, catalog, [catalog](bool shown) {
        RunCommand([catalog, shown] { catalog->Show(shown); });
    });
}

}  // namespace AssetHost
