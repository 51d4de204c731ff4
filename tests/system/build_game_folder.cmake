# Makes the game folder the whole-program tests share: removes what an
# earlier run left and makes the data folder as run.sh does (the set-up's
# data step, which runs the data builder and stamps what it wrote); fails
# when the builder fails.
#   cmake -DMKDATA=<data builder> -DSETUP=<scripts/setup.sh> -DFOLDER=<game folder> -P build_game_folder.cmake
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
get_filename_component(bin "${MKDATA}" DIRECTORY)
get_filename_component(build "${bin}" DIRECTORY)
execute_process(COMMAND bash -c "set -euo pipefail; source \"$0\"; qv_make_data \"$1\" \"$2\"" "${SETUP}" "${build}"
                        "${FOLDER}"
                WORKING_DIRECTORY "${FOLDER}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE_RECURSE "${FOLDER}")
  message(FATAL_ERROR "the data builder failed (${result}): ${MKDATA} ${FOLDER}")
endif()
