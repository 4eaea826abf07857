#include "application.h"

#include "main_window.h"
#include "small_windows.h"
#include "torvexconfig/link/com_setup_dialog.h"
#include "torvexconfig/link/start_dialog.h"

namespace torvex {

TorvexApplication::TorvexApplication(AppContext context) : context_(std::move(context)) {
    form1_ = std::make_unique<TForm1>(context_);
    comSetup_ = std::make_unique<TFormCOMSetup>(context_, TFormCOMSetup::kTorqueMeterPort);
    comSetup2_ = std::make_unique<TFormCOMSetup>(context_, TFormCOMSetup::kTestPort);
    progress_ = std::make_unique<TFortschrittAnzeige>();
    info_ = std::make_unique<TForm_info>(context_);
    start_ = std::make_unique<TForm_Start>(context_, *comSetup_);
    load_ = std::make_unique<TForm_load>();

    Windows windows;
    windows.FormCOMSetup = comSetup_.get();
    windows.FormCOMSetup2 = comSetup2_.get();
    windows.FortschrittAnzeige = progress_.get();
    windows.Form_info = info_.get();
    windows.Form_Start = start_.get();
    windows.Form_load = load_.get();
    form1_->setWindows(windows);
}

TorvexApplication::~TorvexApplication() {
    // The main window closes first: it still uses the others.
    if (form1_) form1_->FormClose();
}

void TorvexApplication::start() {
    form1_->show();
    form1_->FormShow();
}

}  // namespace torvex
