/*
 * Asks the user for a line of text or a colour in a modal dialog and blocks until it closes. The
 * caller's variable supplies the starting value and is written only on OK, so cancelling leaves it
 * untouched. The colour dialog turns its table into swatch buttons, and their handlers keep the
 * current pick in a local until then.
 */
#include "toolkit/Dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace tw {

bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = answer;
    return ok;
}

namespace {

// The 48 basic colours of the classic colour dialog, RRGGBB, row by row.
constexpr std::array<std::uint32_t, 48> kBasicColors{
    0xFF8080, 0xFFFF80, 0x80FF80, 0x00FF80, 0x80FFFF, 0x0080FF, 0xFF80C0, 0xFF80FF, 0xFF0000, 0xFFFF00,
    0x80FF00, 0x00FF40, 0x00FFFF, 0x0080C0, 0x8080C0, 0xFF00FF, 0x804040, 0xFF8040, 0x00FF00, 0x008080,
    0x004080, 0x8080FF, 0x800040, 0xFF0080, 0x800000, 0xFF8000, 0x008000, 0x008040, 0x0000FF, 0x0000A0,
    0x800080, 0x8000FF, 0x400000, 0x804000, 0x004000, 0x004040, 0x000080, 0x000040, 0x400040, 0x400080,
    0x000000, 0x808000, 0x808040, 0x808080, 0x408080, 0xC0C0C0, 0x400040, 0xFFFFFF,
};

// Each cast keeps the low byte of the shifted value: 0xFF8040 gives 0xFF, then 0xFF80 cut to 0x80,
// then 0x40.
TColor FromRRGGBB(std::uint32_t v)
{
    return RGB(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
}

QIcon Swatch(TColor c)
{
    QPixmap pm(16, 12);
    pm.fill(ToQColor(c));
    QPainter p(&pm);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}

} // namespace

bool ExecuteColorDialog(QWidget* parent, TColor& color)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Color"));
    auto* layout = new QVBoxLayout(&dlg);
    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    // Only the low 24 bits are compared with the swatches. When none matches, no button starts
    // checked, and OK without a pick returns this masked colour.
    TColor chosen = color & 0xFFFFFF;
    std::vector<QToolButton*> buttons;
    for (size_t i = 0; i < kBasicColors.size(); ++i) {
        const TColor c = FromRRGGBB(kBasicColors[i]);
        auto* b = new QToolButton(&dlg);
        b->setIcon(Swatch(c));
        b->setIconSize(QSize(16, 12));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setChecked(c == chosen);
        // The colour is captured by value because it changes with each pass; the pick is captured
        // by reference and outlives the dialog's run.
        QObject::connect(b, &QToolButton::clicked, &dlg, [&chosen, c] { chosen = c; });
        QObject::connect(b, &QToolButton::pressed, &dlg, [&chosen, c] { chosen = c; });
        // Rows of eight: index 10 lands in row 1, column 2.
        grid->addWidget(b, int(i / 8), int(i % 8));
        buttons.push_back(b);
    }
    layout->addLayout(grid);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(box);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    color = chosen;
    return true;
}

} // namespace tw
