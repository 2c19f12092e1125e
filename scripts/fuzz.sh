#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while (default 60 s):
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DMERLOW_FUZZ=ON -DMERLOW_BUILD_TESTS=OFF -DMERLOW_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_meter_line fuzz_calibration_file fuzz_help_sitemap \
    fuzz_rtf_reader
# Seeds: the help's own sitemaps, frames, a record of zeros, the default
# calibrations and small RTF files.
mkdir -p build-fuzz/corpus/fuzz_help_sitemap build-fuzz/corpus/fuzz_meter_line build-fuzz/corpus/fuzz_calibration_file \
    build-fuzz/corpus/fuzz_rtf_reader
cp help/*/*.hhc help/*/*.hhk build-fuzz/corpus/fuzz_help_sitemap/
cp tests/fuzz/seeds/meter_line/* build-fuzz/corpus/fuzz_meter_line/
head -c 752 /dev/zero > build-fuzz/corpus/fuzz_calibration_file/zeros
cp build-fuzz/bin/Caldata/* build-fuzz/corpus/fuzz_calibration_file/
cp tests/fuzz/seeds/rtf/*.rtf build-fuzz/corpus/fuzz_rtf_reader/
for target in fuzz_meter_line fuzz_calibration_file fuzz_help_sitemap fuzz_rtf_reader; do
    ASAN_OPTIONS=detect_leaks=0 "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" \
        "build-fuzz/corpus/$target" 2>&1 | tail -n 3
done
