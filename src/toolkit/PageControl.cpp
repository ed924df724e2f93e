#include "toolkit/PageControl.h"

#include "toolkit/Color.h"

#include <QPalette>
#include <QTabBar>

namespace tw {

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent)
{
    setTabPosition(QTabWidget::West);
    setDocumentMode(false);
    setFocusPolicy(Qt::TabFocus);
    tabBar()->setFocusPolicy(Qt::TabFocus);
    // Compact tabs, so that all of them fit beside the small pages without scroll buttons.
    tabBar()->setUsesScrollButtons(false);
    tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 5px 1px; border: 1px solid #a0a0a0; border-right: none; background: #e4e4e4;"
        " margin-top: 1px; }"
        "QTabBar::tab:selected { background: #f0f0f0; margin-left: -2px; }"
        "QTabBar::tab:hover { background: #f8f8f8; }"));
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < int(FOnShow.size()) && FOnShow[size_t(index)])
            FOnShow[size_t(index)](widget(index));
        if (OnChange)
            OnChange(this);
    });
}

QWidget* TPageControl::AddPage(const QString& caption, TNotifyEvent onShow)
{
    auto* page = new QWidget;
    // The button face the controls on a page paint, not the style's lighter pane.
    QPalette face = page->palette();
    face.setColor(QPalette::Window, ToQColor(clBtnFace));
    page->setPalette(face);
    page->setAutoFillBackground(true);
    FOnShow.push_back(std::move(onShow));
    addTab(page, caption);
    return page;
}

void TPageControl::SetPageOnShow(int index, TNotifyEvent onShow)
{
    if (index >= 0 && index < int(FOnShow.size()))
        FOnShow[size_t(index)] = std::move(onShow);
}

} // namespace tw
