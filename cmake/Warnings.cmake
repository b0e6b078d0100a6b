# SPDX-License-Identifier: GPL-3.0-or-later
# Every target of ours builds with warnings as errors; system headers are exempt.
add_compile_options(-Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor
                    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference)
