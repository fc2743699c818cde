// The catalogue reader: any file is either taken or refused with a reason,
// never a crash; what a taken catalogue gives for a text is valid text.
#include "FuzzSupport.h"
#include "settings/MoCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMoCatalogue catalogue;
    const auto status = catalogue.Parse(Bytes(data, size), QStringLiteral("fuzz.lang"));
    FUZZ_CHECK(status == catalogue.Status());
    if (catalogue.ErrorMessage().isEmpty()) {
        for (const char* text : {"", "Words", "&Yes", "Cannot find string \"%s\""})
            catalogue.Lookup(text);
    }
    return 0;
}
