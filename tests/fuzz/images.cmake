# The picture gate in front of every decoder.
pz_fuzz_target(image_gate image_gate_fuzz.cpp pz_ui_core pz_base)
