#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace rovenzia {
class AppContext;
}

// The appointment labels (up to ten named colours) and the window that edits
// them. The labels live in the settings store's "Labels" key, one value per
// label: its name as typed, its colour as the decimal text of a Windows
// colour value, in the order the key lists them.
class TfrmPersLabels : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    static constexpr int LabelCount = 10;

    struct Label
    {
        int color = 0;
        QString name;
    };

    explicit TfrmPersLabels(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmPersLabels() override;

    // "\Software\Rovenzia3\Labels".
    static QString settingsKey();

    // Label n (0 to 9): the colour of its picker and the text of its name
    // edit, as they stand now.
    Label GetLabel(int n) const;
    // Fills the rows from the store, writing the four default labels first
    // when the key holds none.
    void LoadLabels();
    // Empties the name edits; the pickers keep their colours.
    void ClearLabels();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Ui;

    void btnOkClick();
    // A row's delete button (rows 1 to 10).
    void DelLabelsClick(int row);

    std::unique_ptr<Ui> ui;
};
