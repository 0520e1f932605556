# Writes the demonstration firmware image: exactly as long as the device's firmware section
# (114688 bytes), its first bytes saying what it is, so that `make run` can update the simulated
# device without hardware and nobody mistakes the file for real firmware.
# Run with -DOUT=<file>.
set(size 114688)
set(head "FRAMEWRIGHT DEMONSTRATION FIRMWARE IMAGE - for the simulated device only, never for a real device.\n")
set(fill "Not firmware: a demonstration image made by the Framewright build. ")
string(LENGTH "${head}" head_length)
string(LENGTH "${fill}" fill_length)
math(EXPR repeats "(${size} - ${head_length}) / ${fill_length} + 1")
string(REPEAT "${fill}" ${repeats} body)
string(CONCAT image "${head}" "${body}")
string(SUBSTRING "${image}" 0 ${size} image)
file(WRITE "${OUT}" "${image}")
