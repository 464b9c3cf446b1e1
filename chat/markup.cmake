# Message markup and the built-in emoji table, part of the portable chat library. The table's
# only source is emoji_table.tsv; emoji_table.cmake turns it into code in the build tree.
set(PZ_EMOJI_TABLE_CPP ${CMAKE_CURRENT_BINARY_DIR}/emoji_table.cpp)
add_custom_command(
  OUTPUT ${PZ_EMOJI_TABLE_CPP}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/emoji_table.tsv -DOUT=${PZ_EMOJI_TABLE_CPP}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/emoji_table.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/emoji_table.tsv ${CMAKE_CURRENT_SOURCE_DIR}/emoji_table.cmake
  COMMENT "Generating the emoji table"
  VERBATIM)
target_sources(pz_chat_core PRIVATE utf16.cpp markup_blocks.cpp markup_inline.cpp mention_index.cpp markup_text.cpp mentions.cpp
                                    emoji_search.cpp ${PZ_EMOJI_TABLE_CPP})
set_property(GLOBAL PROPERTY PZ_CHAT_MARKUP ON)  # the test and bench fragments look for it
