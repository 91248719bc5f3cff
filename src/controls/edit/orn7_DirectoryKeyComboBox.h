#pragma once
// TornDirectoryKeyComboBox: a key combo box of folders with a "..." button
// ("Verzeichnis wählen") that opens the folder choice on the current folder.
// Key reads the current folder with a trailing delimiter (empty when none is
// selected); writing Key selects a listed folder and adds nothing. A folder
// listed without the trailing delimiter is found with it too (and the other
// way round), so the folder the store saved through Key comes back selected.
// See orn7_KeyComboPanel.h.
#include "controls/edit/orn7_KeyComboPanel.h"

class TornDirectoryKeyComboBox : public TornKeyComboPanel {
    Q_OBJECT
public:
    explicit TornDirectoryKeyComboBox(QWidget* parent = nullptr);

    QString Key() const override;
    void SetKey(const QString& key) override;

protected:
    bool ChoosePath(QString& path) override;
};
