// OpenGL ES 3.0 entry points, loaded at run time from whoever made the
// context (GLFW or EGL). There is no GLES import library to link on every
// target, and the browser build gets them the same way.
//
// Shaders are "#version 300 es" so they serve WebGL2 unchanged.
#pragma once

#ifndef GL_GLES_PROTOTYPES
// Has to be set before gl3.h is included, because that header otherwise turns its prototypes on by
// itself. With 0 it declares no GL functions, only the constants and the PFN pointer types used
// below, so a call cannot quietly bind to a linked library function instead of a loaded pointer. A
// value already set by the build or an earlier include is left alone.
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

#include <string>

namespace eng::gles {

// The one list of GL functions, expanded three times: into declarations below, and into
// definitions and loads in gl.cpp. X(PFNGLCLEARPROC, glClear) becomes an extern pointer, then a
// null pointer, then a lookup of "glClear". The name must therefore be spelled exactly as GL
// spells it, and the type must match it, since the load casts without checking. Each entry is
// required: one that the context lacks makes LoadGl return false, so an optional extension does
// not belong here. Every line but the last needs its backslash, and a // comment inside would
// swallow the entries after it.
#define TWOTONE_GL_FUNCTIONS(X)                                   \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                      \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                        \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                            \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                  \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                \
  X(PFNGLBINDTEXTUREPROC, glBindTexture)                          \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                  \
  X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)              \
  X(PFNGLBUFFERDATAPROC, glBufferData)                            \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                      \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)    \
  X(PFNGLCLEARPROC, glClear)                                      \
  X(PFNGLCLEARCOLORPROC, glClearColor)                            \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                      \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                      \
  X(PFNGLCREATESHADERPROC, glCreateShader)                        \
  X(PFNGLCULLFACEPROC, glCullFace)                                \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                      \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)            \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                      \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)          \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                        \
  X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                    \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)            \
  X(PFNGLDEPTHFUNCPROC, glDepthFunc)                              \
  X(PFNGLDEPTHMASKPROC, glDepthMask)                              \
  X(PFNGLDISABLEPROC, glDisable)                                  \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, glDrawArraysInstanced)          \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)      \
  X(PFNGLENABLEPROC, glEnable)                                    \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)  \
  X(PFNGLFINISHPROC, glFinish)                                    \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)  \
  X(PFNGLFRONTFACEPROC, glFrontFace)                              \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                            \
  X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                    \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                  \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                \
  X(PFNGLGENTEXTURESPROC, glGenTextures)                          \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                  \
  X(PFNGLGETERRORPROC, glGetError)                                \
  X(PFNGLGETINTEGERVPROC, glGetIntegerv)                          \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)              \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                        \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                          \
  X(PFNGLGETSTRINGPROC, glGetString)                              \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)            \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                          \
  X(PFNGLPIXELSTOREIPROC, glPixelStorei)                          \
  X(PFNGLREADPIXELSPROC, glReadPixels)                            \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)          \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                        \
  X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                            \
  X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                      \
  X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                      \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                              \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                              \
  X(PFNGLUNIFORM2FPROC, glUniform2f)                              \
  X(PFNGLUNIFORM3FPROC, glUniform3f)                              \
  X(PFNGLUNIFORM4FPROC, glUniform4f)                              \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                            \
  X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)          \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)          \
  X(PFNGLVIEWPORTPROC, glViewport)

// Without extern each source file that includes this header would define its own pointers and the
// link would fail on duplicates. They sit in eng::gles under the plain GL names, so code in this
// namespace writes glClear(...) as usual and the call goes through the pointer.
#define TWOTONE_GL_DECLARE(type, name) extern type name;
// There is one set of pointers for the whole program, and they stay null until LoadGl has run, so
// no GL call may come before it. Loading again, for another context, overwrites them for everyone.
TWOTONE_GL_FUNCTIONS(TWOTONE_GL_DECLARE)
#undef TWOTONE_GL_DECLARE

// Looks an entry point up by name (glfwGetProcAddress, eglGetProcAddress).
using GlProcLoader = void* (*)(const char* name);

// Fills every entry point above. False, with the first name the context did
// not give in `missing`, when one is absent.
bool LoadGl(GlProcLoader load, std::string& missing);

}  // namespace eng::gles
