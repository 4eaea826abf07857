// Prog Word: one data word through the loader's "p" command.

#include "chipwright/loader/loader_program.h"

#include "platform/text_format.h"

namespace chipwright {

namespace {

// The field is sent as typed (after the leading zeros): it must be hex and fit.
bool FitsField(const std::string& text, int digits) {
    // An empty field, or one longer than `digits`, fails, as does any character that is not a hex
    // digit. For example, "1G" fails and "00FF" passes with 4 digits.
    if (text.empty() || static_cast<int>(text.size()) > digits) return false;
    for (char c : text)
        if (platform::hexDigitValue(c) < 0) return false;
    return true;
}

}  // namespace

// Both fields are checked before anything is sent, so bad input leaves the link untouched. It then
// sends 'p' with the two parameters and reads reply lines until the loader's prompt.
ProgramEngine::WordOutcome ProgramEngine::ProgWord(const WordRequest& request) {
    framing_.Status(0, "Program Word");
    link_.ClearErrorAndAbort();
    framing_.DiscardPending();
    // The fields hold references to the request's strings, which stay valid for the whole call.
    const struct {
        const char* name;
        const std::string& text;
        int digits;
    } fields[] = {{"address", request.address, request.addressDigits},
                  {"data", request.data, request.wordDigits}};
    for (const auto& f : fields) {
        if (FitsField(f.text, f.digits)) continue;
        framing_.Log(std::string("Prog Word: the ") + f.name + " \"" + f.text +
                     "\" is not a hex number of at most " + std::to_string(f.digits) + " digits");
        return WordOutcome::BadInput;
    }

    link_.SendByte('p');
    // If either parameter cannot be sent, the call reports NoColon without reading any reply.
    if (!framing_.SendParameter(request.address, request.addressDigits) ||
        !framing_.SendParameter(request.data, request.wordDigits)) {
        return WordOutcome::NoColon;
    }

    ReplyLine line;
    bool success = false;
    framing_.StartLimit(kWordReplyMs);
    framing_.Abortable(true);
    // Each complete reply line is checked. An "OK" line marks success and starts timer 1, and
    // reading ends at the prompt or when the limit or an abort stops it.
    framing_.ReadUntil([&](uint8_t b) {
        switch (line.Add(b)) {
            case ReplyLine::Kind::LineEnd:
                if (line.Trimmed() == "OK") {
                    success = true;
                    link_.StartTimer1(kWordAfterOkMs);
                }
                line.Clear();
                return false;
            case ReplyLine::Kind::Prompt:
                return true;
            default:
                return false;
        }
    });
    framing_.Abortable(false);
    framing_.EndLimit();
    framing_.ReportStops();
    // Any run without an "OK" line, including one that timed out, counts as failed.
    framing_.Log(success ? "Programming successful" : "Programming FAILED !");
    return success ? WordOutcome::Programmed : WordOutcome::Failed;
}

}  // namespace chipwright
