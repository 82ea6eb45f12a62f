// vantorel-device: the converter as far as bank.bin defines it, for trying a
// configuration without the hardware or running a Linux box as the converter.
#include "app/build_constants.h"
#include "device_config.h"
#include "device_options.h"
#include "device_program.h"
#include "image/image_check.h"

#include <cstdio>
#include <stdexcept>
#include <string>

using namespace vantorel;

int main(int argc, char** argv) {
    // Line-buffered, so each report reaches a pipe or file as it is printed rather than when the
    // buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    emu::Device_Options options;
    try {
        options = emu::Parse_Options(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "vantorel-device: %s (see --help)\n", e.what());
        // Status 2 for a bad command line, 1 for failures while reading or running.
        return 2;
    }
    if (options.help) {
        std::fputs(emu::Device_Usage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vantorel-device %s\n", std::string(build::SW_Version).c_str());
        return 0;
    }
    try {
        emu::Secret_Files secrets; // outlive the program, removed after it
        std::optional<emu::Folder_Config> folder;
        bank::Image image{};
        // Without a configuration folder the image comes from the bank file alone, and no folder
        // is passed on.
        if (options.config.empty()) {
            const auto check = bank::Read_Image_File(options.bank);
            if (!check.image) {
                std::fprintf(stderr, "vantorel-device: %s\n", check.error.c_str());
                return 1;
            }
            image = *check.image;
        } else {
            folder = emu::Read_Folder_Config(options.config);
            image = folder->image;
        }
        // When JSON is asked for, the text reports go to stderr rather than stdout.
        const emu::Device_Outputs outputs = emu::Make_Outputs(
            options, folder ? &*folder : nullptr, secrets, options.json ? stderr : stdout);
        emu::Device_Program program(options, image, outputs);
        program.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantorel-device: %s\n", e.what());
        return 1;
    }
    return 0;
}
