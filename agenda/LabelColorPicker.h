#pragma once

#include <QToolButton>

// A drop-down colour picker: the button shows the colour and its HTML text;
// its menu offers a palette and, for any other colour, the colour spectrum.
// The value is a Windows colour value; a picker never given a colour holds
// the no-colour value.
class LabelColorPicker : public QToolButton
{
    Q_OBJECT
public:
    explicit LabelColorPicker(QWidget *parent = nullptr);

    int colorValue() const { return m_value; }
    void setColorValue(int value);

signals:
    // The user chose a colour.
    void colorChosen(int value);

private:
    void choose(const QColor &color);
    void chooseOther();
    void updateLook();

    int m_value;
};
