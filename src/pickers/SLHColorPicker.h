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
    void SetHue(int value);
    QString SLPickerHintFormat() const { return FSquareSettings.HintFormat; }
    void SetSLPickerHintFormat(const QString& value) { SetSquareHintFormat(value); }
    QString HPickerHintFormat() const { return FBarSettings.HintFormat; }
    void SetHPickerHintFormat(const QString& value) { SetBarHintFormat(value); }
    QMenu* SLPickerPopupMenu() const { return FSquareSettings.PopupMenu; }
    void SetSLPickerPopupMenu(QMenu* value) { SetSquarePopupMenu(value); }
    QMenu* HPickerPopupMenu() const { return FBarSettings.PopupMenu; }
    void SetHPickerPopupMenu(QMenu* value) { SetBarPopupMenu(value); }
    TCursor SLPickerCursor() const { return FSquareSettings.Cursor; }
    void SetSLPickerCursor(TCursor value) { SetSquareCursor(value); }
    TCursor HPickerCursor() const { return FBarSettings.Cursor; }
    void SetHPickerCursor(TCursor value) { SetBarCursor(value); }

    TSLColorPicker& SLSquare() const { return *FSLSquare; }
    THColorPicker& HBar() const { return *FHBar; }

private:
    void HBarChanged();
    void SLSquareChanged();
    void UpdateValues();

    TSLColorPicker* FSLSquare = nullptr;
    THColorPicker* FHBar = nullptr;
};

} // namespace tw
