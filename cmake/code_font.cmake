# The open monospace face for code where "Consolas" is not installed: regular and bold .ttf
# from the npm package tools/npm-deps installs, copied with its licence into the "fonts" folder
# beside the executable. Without it code is drawn in whatever GDI substitutes.
if(WIN32 AND TARGET Parlenza)
  set(codeFontDir ${PZ_NPM_DIR}/@expo-google-fonts/jetbrains-mono)
  set(codeFonts ${codeFontDir}/400Regular/JetBrainsMono_400Regular.ttf ${codeFontDir}/700Bold/JetBrainsMono_700Bold.ttf
                ${codeFontDir}/400Regular_Italic/JetBrainsMono_400Regular_Italic.ttf
                ${codeFontDir}/700Bold_Italic/JetBrainsMono_700Bold_Italic.ttf)
  set(codeFontLicence ${PROJECT_SOURCE_DIR}/assets/licenses/JetBrainsMono-OFL.txt)
  set(codeFontsFound ON)
  foreach(font ${codeFonts})
    if(NOT EXISTS ${font})
      set(codeFontsFound OFF)
    endif()
  endforeach()
  if(codeFontsFound)
    add_custom_target(parlenza_code_font ALL
      COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:Parlenza>/fonts
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${codeFonts} ${codeFontLicence} $<TARGET_FILE_DIR:Parlenza>/fonts
      DEPENDS ${codeFonts} ${codeFontLicence}
      COMMENT "Code font beside Parlenza.exe")
    add_dependencies(Parlenza parlenza_code_font)
  else()
    message(WARNING "${codeFontDir} is missing (run tools/npm-deps); code is drawn in a substitute face "
                    "where Consolas is missing")
  endif()
endif()
