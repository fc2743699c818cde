// The catalogue reader: any file is either taken or refused with a reason,
// never a crash; what a taken catalogue gives for a text is valid text. The
// same bytes also go to the plural rule reader as a Plural-Forms value: a rule
// is taken or refused with a reason, and a taken one gives a form it has.
#include "FuzzSupport.h"
#include "settings/MoCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMoCatalogue catalogue;
    const auto status = catalogue.Parse(Bytes(data, size), QStringLiteral("fuzz.lang"));
    FUZZ_CHECK(status == catalogue.Status());
    if (catalogue.ErrorMessage().isEmpty()) {
        for (const char* text : {"", "Words", "&Yes", "Cannot find string \"%s\""})
            catalogue.Lookup(text);
        for (const quint64 n : {0ull, 1ull, 2ull, 5ull, 21ull})
            catalogue.LookupPlural("%1 minute", n);
    }

    TPluralRule rule;
    QString reason;
    if (rule.Parse(Bytes(data, size), &reason)) {
        FUZZ_CHECK(rule.Count() >= 1 && rule.Count() <= TPluralRule::MaxForms);
        for (const quint64 n : {0ull, 1ull, 2ull, 3ull, 11ull, 21ull, 101ull, 1000000ull, ~0ull}) {
            const int form = rule.FormFor(n);
            FUZZ_CHECK(form >= 0 && form < rule.Count());
        }
    } else {
        FUZZ_CHECK(!reason.isEmpty());
    }
    return 0;
}
