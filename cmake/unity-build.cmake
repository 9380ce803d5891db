# SPDX-License-Identifier: MIT
# CHROMASET_UNITY_BUILD: the targets of the programs and components compile their sources in
# batches of eight, one compiler run a batch, so that the standard and core headers are parsed
# once a batch instead of once a source. That halves the CPU time of building the programs
# (about 100 s instead of 210 s with GCC 12 at -O3). The demo turns it on in a new build
# folder. The option's default, the sanitizer, fuzzing and package builds compile each source
# alone and so still check that every source includes what it uses.
#
# A batch fails to compile when two of its sources define the same file-local name (in an
# anonymous namespace): all but one of the sources that share such a name compile alone,
# listed below under the name, so that no order of the sources puts two of them in a batch.
# The longest compile is alone too, so that it runs beside the batches, not inside one.
set(chromaset_unity_targets
    chromaset_core chromaset_platform chromaset_console chromaset
    chromaset_reg_tool chromaset-reg chromaset-sample-data quorvel qelinfo)
set(chromaset_unity_alone
    # kSep, as in destination_selection.cpp
    src/core/startup/startup_sequence.cpp
    src/core/tree/model_tree_steps.cpp
    # lastError(), as in posix_file_system.cpp
    src/platform/files/file_copy.cpp
    src/platform/files/space_and_sync.cpp
    src/platform/files/staging_lock.cpp
    # hexDigit(), as in reg_data.cpp
    tools/reg/reg_file_parser.cpp
    # withoutTrailingSeparators(), as in staged_folder_copy.cpp; and the longest compile
    src/core/install/copy_engine.cpp)

function(chromaset_unity_build)
    set(folders "")
    foreach(target IN LISTS chromaset_unity_targets)
        if(TARGET ${target})
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
            get_target_property(folder ${target} SOURCE_DIR)
            list(APPEND folders ${folder})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    list(TRANSFORM chromaset_unity_alone PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE alone)
    set_source_files_properties(${alone} DIRECTORY ${folders}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
