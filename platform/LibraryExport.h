/*
 * How a library that the program loads at run time marks the entries it
 * exports. A DLL lists them in its export table; an ELF library built with
 * hidden visibility keeps only them visible. Both the text libraries and the
 * coder libraries use it; plain C, as the coder interface is.
 */
#ifndef SONARIS_LIBRARY_EXPORT_H
#define SONARIS_LIBRARY_EXPORT_H

#if defined(_WIN32)
#define SONARIS_LIBRARY_EXPORT __declspec(dllexport)
#else
#define SONARIS_LIBRARY_EXPORT __attribute__((visibility("default")))
#endif

#endif
