/*
 * Reads the benchmarks' process figures from Linux's /proc files and getrusage: peak resident
 * memory, a reset of that peak, and CPU time.
 */
#include "memoria.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace fiscora::bench {

std::size_t picoMemoriaKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string linha; std::getline(status, linha);) {
        // The figure follows the "VmHWM:" label; stoul skips the blanks and stops at the unit.
        if (linha.rfind("VmHWM:", 0) == 0) return std::stoul(linha.substr(6));
    }
    return 0;
}

bool zeraPicoMemoria() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    return static_cast<bool>(refs);
}

double tempoCpu() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    auto segundos = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return segundos(uso.ru_utime) + segundos(uso.ru_stime);
}

}  // namespace fiscora::bench
