#pragma once

#include "torvexconfig/link/app_context.h"

#include <memory>

namespace torvex {

class TForm1;
class TFormCOMSetup;
class TFortschrittAnzeige;
class TForm_info;
class TForm_Start;
class TForm_load;

// Creates the program's windows in their fixed order (each reads its own
// settings as it is created) and keeps them for the program's life.
class TorvexApplication {
public:
    explicit TorvexApplication(AppContext context);
    ~TorvexApplication();

    TForm1& Form1() { return *form1_; }
    TFormCOMSetup& FormCOMSetup() { return *comSetup_; }
    TFormCOMSetup& FormCOMSetup2() { return *comSetup2_; }
    TFortschrittAnzeige& FortschrittAnzeige() { return *progress_; }
    TForm_info& Form_info() { return *info_; }
    TForm_Start& Form_Start() { return *start_; }
    TForm_load& Form_load() { return *load_; }
    AppContext& context() { return context_; }

    // Shows the main window and runs its start-up sequence.
    void start();

private:
    AppContext context_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TFormCOMSetup> comSetup_;
    std::unique_ptr<TFormCOMSetup> comSetup2_;
    std::unique_ptr<TFortschrittAnzeige> progress_;
    std::unique_ptr<TForm_info> info_;
    std::unique_ptr<TForm_Start> start_;
    std::unique_ptr<TForm_load> load_;
};

}  // namespace torvex
