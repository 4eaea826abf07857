#pragma once

#include "torvexconfig/link/app_context.h"
#include "torvexconfig/link/named_controls.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace torvex {

// "Progress": the bar of a long stator operation, 0 to 400 ticks (40 s).
class TFortschrittAnzeige : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Progress";
    static constexpr int kMaximum = 400;
    explicit TFortschrittAnzeige(QWidget* parent = nullptr);
    // Shows the window with its own caption and the bar visible at 0.
    void showOperation(const QString& caption);
    QProgressBar* ProgressBar1 = nullptr;
    std::vector<NamedControl> namedControls() const;
};

// "Information": the about box.
class TForm_info : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Information";
    static constexpr const char* kVersionText = "TorvexConfig Version 2.7.4";
    TForm_info(AppContext& context, QWidget* parent = nullptr);
    // The link opens this address with the desktop's default handler.
    QString linkTarget() const;
    void LinkClick();
    QLabel* Label1 = nullptr;
    QLabel* LinkLabel = nullptr;
    QPushButton* OkButton = nullptr;
    std::vector<NamedControl> namedControls() const;

private:
    AppContext& context_;
};

// "Start...": shown while the configuration is being read.
class TForm_load : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Start...";
    static constexpr const char* kText = "Receive torquemeter configuration...";
    explicit TForm_load(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    std::vector<NamedControl> namedControls() const;
};

}  // namespace torvex
