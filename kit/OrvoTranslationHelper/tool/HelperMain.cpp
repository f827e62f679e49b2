// orvo-m2m100-helper --base-dir <folder> --weights <file> --serve [--bits 0|4|8]
//
// Loads the translation model, writes the ready line and answers requests
// on standard input until it closes (or the process is asked to end).
// Standard output carries protocol lines only; diagnostics go to standard
// error.
#include "OrvoTranslation/M2M100Translator.h"
#include "OrvoTranslationHelper/TranslationHelper.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    OrvoTranslationHelper::Arguments arguments;
    try {
        arguments =
            OrvoTranslationHelper::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const OrvoTranslationHelper::UsageError& error) {
        std::cerr << "orvo-m2m100-helper: " << error.what()
                  << "\nusage: orvo-m2m100-helper --base-dir <folder> --weights <file> --serve "
                     "[--bits 0|4|8]\n";
        return 2;
    }
    std::unique_ptr<OrvoTranslation::M2M100Translator> translator;
    try {
        translator = std::make_unique<OrvoTranslation::M2M100Translator>(
            arguments.base, arguments.weights, arguments.bits, 128);
        translator->warmUp();
    } catch (const std::exception& error) {
        std::cerr << "orvo-m2m100-helper: cannot load the model: " << error.what() << '\n';
        return 1;
    }
    std::cerr << "orvo-m2m100-helper: model loaded, bits " << arguments.bits << '\n';
    OrvoTranslationHelper::serve(std::cin, std::cout, std::cerr,
                                 [&](const auto& items) { return translator->translate(items); });
    return 0;
}
