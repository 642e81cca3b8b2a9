# The DOS archive: korvalix-VERSION-dos.zip, holding KORVALIX.COM and README.TXT (CR LF line
# ends, 8.3 names), made by CPack in the dos build folder.
