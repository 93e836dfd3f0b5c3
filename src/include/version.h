/*
 * Release identification shown in the banner.
 */
#ifndef VERSION_H
#define VERSION_H

#define VER_STRING "17.00.00.00"
#define VER_DATE   "2018.04.02"

#endif /* VERSION_H */
