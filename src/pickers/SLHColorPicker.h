#pragma once
// A saturation/brightness square beside a hue bar, as one colour picker: the colour is the square's,
// whose hue follows the bar.
#include "pickers/CompositePicker.h"

namespace tw {

class TSLColorPicker;
class THColorPicker;

class TSLHColorPicker : public TCompositePicker {
    Q_OBJECT
public:
    explicit TSLHColorPicker(QWidget* parent = nullptr);
    ~TSLHColorPicker() override;

    // Ends as the square's colour: the round trip of the value through its HSV figures.
    void SetSelectedColor(TColor value);
    // The cached hue: a write is kept even where the children clamp it, until a child reports a change.
    int Hue() const { return FHue; }
    void SetHue(int value);
    QString SLPickerHintFormat() const { return FSLPickerHintFormat; }
    void SetSLPickerHintFormat(const QString& value);
    QString HPickerHintFormat() const { return FHPickerHintFormat; }
    void SetHPickerHintFormat(const QString& value);
    QMenu* SLPickerPopupMenu() const { return FSLPickerPopupMenu; }
    void SetSLPickerPopupMenu(QMenu* value);
    QMenu* HPickerPopupMenu() const { return FHPickerPopupMenu; }
    void SetHPickerPopupMenu(QMenu* value);
    TCursor SLPickerCursor() const { return FSLPickerCursor; }
    void SetSLPickerCursor(TCursor value);
    TCursor HPickerCursor() const { return FHPickerCursor; }
    void SetHPickerCursor(TCursor value);

    // Both children confine the pointer through this while dragged.
    void SetPointer(TPointer* value);

    // The cached saturation, luminance (brightness), red, green and blue.
    int Saturation() const { return FSaturation; }
    int Luminance() const { return FLuminance; }
    int Red() const { return FRed; }
    int Green() const { return FGreen; }
    int Blue() const { return FBlue; }
    TSLColorPicker& SLSquare() const { return *FSLSquare; }
    THColorPicker& HBar() const { return *FHBar; }

private:
    void HBarChanged();
    void SLSquareChanged();
    void UpdateValues();

    TSLColorPicker* FSLSquare = nullptr;
    THColorPicker* FHBar = nullptr;
    int FHue = 0;
    int FSaturation = 255;
    int FLuminance = 255;
    int FRed = 255;
    int FGreen = 0;
    int FBlue = 0;
    QString FSLPickerHintFormat;
    QString FHPickerHintFormat;
    QPointer<QMenu> FSLPickerPopupMenu;
    QPointer<QMenu> FHPickerPopupMenu;
    QMetaObject::Connection FSLPickerMenuConnection;
    QMetaObject::Connection FHPickerMenuConnection;
    TCursor FSLPickerCursor = crDefault;
    TCursor FHPickerCursor = crDefault;
};

} // namespace tw
