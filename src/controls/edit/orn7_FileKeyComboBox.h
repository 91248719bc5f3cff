#pragma once
// TornFileKeyComboBox: a key combo box of file paths with a "..." button
// ("Datei wählen") that opens the open-file dialog (title ornDlgCaption,
// mask ornDlgJoker) on the current path. Writing Key adds a path that is not
// yet listed (key and text alike) and selects it. See orn7_KeyComboPanel.h.
#include "controls/edit/orn7_KeyComboPanel.h"

class TornFileKeyComboBox : public TornKeyComboPanel {
    Q_OBJECT
public:
    explicit TornFileKeyComboBox(QWidget* parent = nullptr);

    void SetKey(const QString& key) override;

    QString ornDlgCaption() const { return m_dlgCaption; }
    void SetornDlgCaption(const QString& caption) { m_dlgCaption = caption; }
    QString ornDlgJoker() const { return m_dlgJoker; }
    void SetornDlgJoker(const QString& mask) { m_dlgJoker = mask; }

protected:
    bool ChoosePath(QString& path) override;

private:
    QString m_dlgCaption = QStringLiteral("Datei öffnen");
    QString m_dlgJoker = QStringLiteral("*.*");
};
